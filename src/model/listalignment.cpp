/*
 * Pairs left and right items in three steps whose order matters. First, pairByKeys runs once per
 * round, and earlier rounds take precedence. Then markMoved picks the in-place backbone among
 * those key pairs. Last, pairLeftovers walks both lists around that backbone. m_rightOf and
 * m_leftOf always mirror each other, with -1 meaning unpaired. m_moved is indexed by left item,
 * and pairs made by pairLeftovers keep false there. flipped and placement only read the finished
 * state.
 */
#include "listalignment.h"

#include <QHash>

#include <algorithm>
#include <tuple>

// Every item starts unpaired (-1) and not moved; m_moved has one flag per left item.
ListAlignment::ListAlignment(qsizetype leftCount, qsizetype rightCount, const QList<Round>& rounds)
    : m_rightOf(static_cast<size_t>(leftCount), -1)
    , m_leftOf(static_cast<size_t>(rightCount), -1)
    , m_moved(static_cast<size_t>(leftCount), false)
{
    // A later round only sees items that every earlier round left free, so a whole-item match is
    // never undone by a name match.
    for (const Round& round : rounds)
        pairByKeys(round);
    markMoved();
    pairLeftovers();
}

void ListAlignment::pairByKeys(const Round& round)
{
    // The free right items of each key, in order; `next` skips those taken.
    struct Queue {
        std::vector<int> items;
        size_t next = 0;
    };
    QHash<QString, Queue> freeRight;
    freeRight.reserve(round.right.size());
    // Only right items still unpaired are queued. Each round's key lists must hold at least as
    // many keys as there are items, or at() fails.
    for (int right = 0; right < rightCount(); ++right) {
        if (leftOf(right) < 0)
            freeRight[round.right.at(right)].items.push_back(right);
    }
    for (int left = 0; left < leftCount(); ++left) {
        if (rightOf(left) >= 0)
            continue;
        const auto found = freeRight.find(round.left.at(left));
        // A missing key or an emptied queue leaves the left item free. With left keys [a, a] and
        // right keys [a], left 0 takes right 0 and left 1 stays free for a later round.
        if (found == freeRight.end() || found->next >= found->items.size())
            continue;
        const int right = found->items.at(found->next++);
        m_rightOf[static_cast<size_t>(left)] = right;
        m_leftOf[static_cast<size_t>(right)] = left;
    }
}

// The longest run of pairs whose right items rise with their left items stays
// in place; every other pair is moved.
void ListAlignment::markMoved()
{
    // Paired left items in left order. markMoved works on positions in this vector, not on left
    // indices.
    std::vector<int> lefts;
    for (int left = 0; left < leftCount(); ++left) {
        if (rightOf(left) >= 0)
            lefts.push_back(left);
    }
    std::vector<int> tails; // per run length, the pair that ends the lowest such run
    std::vector<int> before(lefts.size(), -1);
    // Patience sort for the longest run of rising right indices. Example with pair rights [2, 0,
    // 1]: tails goes [0], then [1] since right 0 replaces right 2, then [1, 2] with before[2] = 1.
    // The run 0, 1 stays in place and the pair with right 2 is moved.
    for (size_t index = 0; index < lefts.size(); ++index) {
        const int right = rightOf(lefts[index]);
        // lower_bound finds the first tail whose right index is not below this one, so the run
        // rises strictly.
        const auto at = std::lower_bound(tails.begin(), tails.end(), right, [this, &lefts](int pair, int value) {
            return rightOf(lefts[static_cast<size_t>(pair)]) < value;
        });
        if (at != tails.begin())
            before[index] = *(at - 1);
        if (at == tails.end())
            tails.push_back(static_cast<int>(index));
        else
            *at = static_cast<int>(index);
    }
    // Marks every pair moved first; the walk below then clears only the pairs of the chosen run.
    for (int left : lefts)
        m_moved[static_cast<size_t>(left)] = true;
    // Follows `before` back from the last tail, the end of a longest run; an empty `tails` skips
    // the loop.
    for (int pair = tails.empty() ? -1 : tails.back(); pair >= 0; pair = before[static_cast<size_t>(pair)])
        m_moved[static_cast<size_t>(lefts[static_cast<size_t>(pair)])] = false;
}

// Two cursors walk both lists. Free items facing each other become a pair that counts as in place.
// A cursor standing on a moved pair is stepped past it. A free item facing an in-place pair on the
// other side is passed over, so leftovers only pair within the same gap between backbone pairs.
void ListAlignment::pairLeftovers()
{
    int left = 0;
    int right = 0;
    while (left < leftCount() && right < rightCount()) {
        const bool leftFree = rightOf(left) < 0;
        const bool rightFree = leftOf(right) < 0;
        if (leftFree && rightFree) {
            m_rightOf[static_cast<size_t>(left)] = right;
            m_leftOf[static_cast<size_t>(right)] = left;
            ++left;
            ++right;
        } else if (!leftFree && isMoved(left)) {
            ++left;
        } else if (!rightFree && isMoved(leftOf(right))) {
            ++right;
        } else if (leftFree) {
            ++left; // the right list has reached the next pair in place
        } else if (rightFree) {
            ++right;
        } else {
            ++left; // both at the same pair in place
            ++right;
        }
    }
}

// Swaps the two index vectors. Each moved flag is re-indexed from the left item to its right
// partner, and unpaired right items get false.
ListAlignment ListAlignment::flipped() const
{
    ListAlignment result;
    result.m_rightOf = m_leftOf;
    result.m_leftOf = m_rightOf;
    result.m_moved.assign(m_leftOf.size(), false);
    for (int left = 0; left < leftCount(); ++left) {
        if (rightOf(left) >= 0)
            result.m_moved[static_cast<size_t>(rightOf(left))] = isMoved(left);
    }
    return result;
}

// Each entry gets a key of (anchor left item, order, entry) and the keys are sorted. A kept left
// item is keyed (left, 0) and so comes before anything anchored to it. A moved or inserted item is
// keyed (anchor, right + 1), so items sharing an anchor keep their right order. Anchor -1 places
// items before every left item.
QList<int> ListAlignment::placement(const QSet<int>& removedLeft, const QSet<int>& movedLeft,
                                    const QSet<int>& insertedRight) const
{
    // (left item it follows, order after it, entry)
    std::vector<std::tuple<int, int, int>> keyed;
    int anchor = -1;
    for (int right = 0; right < rightCount(); ++right) {
        const int partner = leftOf(right);
        // An inserted right item counts only while it is unpaired; its entry -1 - right is always
        // negative.
        if (insertedRight.contains(right) && partner < 0)
            keyed.emplace_back(anchor, right + 1, -1 - right);
        else if (partner >= 0 && movedLeft.contains(partner))
            keyed.emplace_back(anchor, right + 1, partner);
        // The anchor changes after the current item is keyed, so an item never anchors to its own
        // partner. Moved pairs never become anchors.
        if (partner >= 0 && !isMoved(partner))
            anchor = partner;
    }
    for (int left = 0; left < leftCount(); ++left) {
        // Removed and moved left items give up their left place; a moved one comes back only
        // through its right partner above.
        if (!removedLeft.contains(left) && !movedLeft.contains(left))
            keyed.emplace_back(left, 0, left);
    }
    // Example: left [A, B], right [X, B], with B paired in place and X inserted. The keys are (-1,
    // 1, -1), (0, 0, 0) and (1, 0, 1). Sorted, that gives X, A, B.
    std::sort(keyed.begin(), keyed.end());
    QList<int> entries;
    entries.reserve(static_cast<qsizetype>(keyed.size()));
    for (const auto& [after, order, entry] : keyed)
        entries.append(entry);
    return entries;
}
