/*
 * Holds the sentence patterns that turn differences into text. Each of the three shared wordings
 * is built once and kept in a function-local static. describe picks the pattern by kind and fills
 * it with where() and the side values; lines does the same for the first entries of a list and
 * sums up the rest.
 */
#include "differencewording.h"

#include <algorithm>

const DifferenceWording& DifferenceWording::readBack()
{
    static const DifferenceWording wording {
        QStringLiteral("%1: sent %2 read back %3"),
        QStringLiteral("%1: read back %2, not sent"),
        QStringLiteral("%1: sent %2, not read back"),
        QStringLiteral("%1: sent as %2, read back as %3"),
    };
    return wording;
}

const DifferenceWording& DifferenceWording::twoCopies()
{
    static const DifferenceWording wording {
        QStringLiteral("%1: %2 in A, %3 in B"),
        QStringLiteral("%1: %2 only in B"),
        QStringLiteral("%1: %2 only in A"),
        QStringLiteral("%1: %2 in A, %3 in B"),
    };
    return wording;
}

const DifferenceWording& DifferenceWording::sideBySide()
{
    static const DifferenceWording wording {
        QStringLiteral("%1: %2 on the left, %3 on the right"),
        QStringLiteral("%1: %2 only on the right"),
        QStringLiteral("%1: %2 only on the left"),
        QStringLiteral("%1: %2 on the left, %3 on the right"),
    };
    return wording;
}

QString DifferenceWording::describe(const DataDifference& difference) const
{
    const QString where = difference.where();
    switch (difference.kind) {
    case DataDifference::Kind::Added:
        // Added fills in only the right value and Removed only the left, since the side that lacks
        // the item has an empty value.
        return added.arg(where, difference.right);
    case DataDifference::Kind::Removed:
        return removed.arg(where, difference.left);
    case DataDifference::Kind::Moved:
        return moved.arg(where, difference.left, difference.right);
    case DataDifference::Kind::Changed:
        break;
    }
    return changed.arg(where, difference.left, difference.right);
}

QStringList DifferenceWording::lines(const QList<DataDifference>& differences, int limit) const
{
    QStringList result;
    // With 5 differences and a limit of 3, three lines are described and "and 2 more" follows; a
    // limit at or above the count adds no closing line.
    const qsizetype listed = std::min<qsizetype>(differences.size(), limit);
    result.reserve(listed + 1);
    for (qsizetype index = 0; index < listed; ++index)
        result.append(describe(differences.at(index)));
    if (differences.size() > listed)
        result.append(QStringLiteral("and %1 more").arg(differences.size() - listed));
    return result;
}
