#pragma once

#include <QList>
#include <QSet>
#include <QStringList>

#include <vector>

// Pairs the items of two ordered lists, as a comparison of two copies needs
// it: in rounds of keys (first the whole item, then its name, for example),
// each left item takes the first free right item with the same key. Pairs
// that keep the lists' order form the backbone; the other pairs are moved.
// Items left over between two backbone pairs are then paired in order, as a
// changed item that kept its place.
class ListAlignment {
public:
    // Keys of each round, one per item; every round lists all items.
    struct Round {
        QStringList left;
        QStringList right;
    };

    ListAlignment(qsizetype leftCount, qsizetype rightCount, const QList<Round>& rounds);

    qsizetype leftCount() const { return static_cast<qsizetype>(m_rightOf.size()); }
    qsizetype rightCount() const { return static_cast<qsizetype>(m_leftOf.size()); }
    int rightOf(int left) const { return m_rightOf.at(static_cast<size_t>(left)); }
    int leftOf(int right) const { return m_leftOf.at(static_cast<size_t>(right)); }
    bool isMoved(int left) const { return m_moved.at(static_cast<size_t>(left)); }
    // The same pairs seen from the right list.
    ListAlignment flipped() const;

    // Where each item goes when the left list takes some changes from the
    // right one: items removed, items moved to their partner's place, right
    // items inserted. An entry >= 0 is a left item, an entry < 0 is right item
    // -1 - entry. A moved or inserted item follows the left item paired with
    // its nearest right predecessor that stays in place.
    QList<int> placement(const QSet<int>& removedLeft, const QSet<int>& movedLeft,
                         const QSet<int>& insertedRight) const;

private:
    ListAlignment() = default;
    void pairByKeys(const Round& round);
    void markMoved();
    void pairLeftovers();

    std::vector<int> m_rightOf;
    std::vector<int> m_leftOf;
    std::vector<bool> m_moved;
};
