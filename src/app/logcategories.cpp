/*
 * Each accessor returns a function-local static, so its category is built once, on the first call,
 * and every later logging call shares that one object.
 */
#include "logcategories.h"

const QLoggingCategory& catKestal()
{
    static const QLoggingCategory category("midi.kestal", QtDebugMsg);
    return category;
}

const QLoggingCategory& catMidi()
{
    static const QLoggingCategory category("midi", QtDebugMsg);
    return category;
}

const QLoggingCategory& catCubeProg()
{
    static const QLoggingCategory category("cubeprogrammer", QtDebugMsg);
    return category;
}

const QLoggingCategory& catDFU()
{
    static const QLoggingCategory category("dfuDetecter", QtDebugMsg);
    return category;
}

const QLoggingCategory& catDriver()
{
    static const QLoggingCategory category("driverInstaller", QtDebugMsg);
    return category;
}
