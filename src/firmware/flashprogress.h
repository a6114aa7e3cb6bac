#pragma once

#include <QtGlobal>

#include <utility>

// Where a flash stands in bytes of the whole package. The programmer library
// reports each segment on its own scale; the worker tells this object where
// the package and each segment begin and end.
class FlashProgress {
public:
    void begin(qint64 packageSize);
    void beginSegment(qint64 segmentSize);
    void endSegment();
    // The package's bytes written and its size for the library's report of
    // the current segment; the library's own figures when no package is known.
    std::pair<qint64, qint64> written(int done, int total) const;

private:
    qint64 m_packageSize = 0;
    qint64 m_segmentSize = 0;
    qint64 m_before = 0; // bytes of the segments already written
};
