/*
 * Converts the library's per-segment progress into progress through the whole package.
 */
#include "flashprogress.h"

void FlashProgress::begin(qint64 packageSize)
{
    m_packageSize = packageSize;
    m_before = 0;
}

void FlashProgress::beginSegment(qint64 segmentSize)
{
    m_segmentSize = segmentSize;
}

void FlashProgress::endSegment()
{
    m_before += m_segmentSize;
}

std::pair<qint64, qint64> FlashProgress::written(int done, int total) const
{
    // Example: with a 4000-byte segment, 3000 bytes done before it and a report of 50 of 100, this
    // gives 3000 + 2000 = 5000 bytes.
    const qint64 scaled = m_segmentSize > 0 && total > 0 ? qint64(done) * m_segmentSize / total : done;
    return {m_before + scaled, m_packageSize > 0 ? m_packageSize : total};
}
