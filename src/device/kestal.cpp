#include "kestal.h"

Kestal::Kestal(bool isVirtual, int apiVersion, QObject* parent)
    : QObject(parent)
    , apiVersion(apiVersion)
    , isVirtual(isVirtual)
{
}
