/*
 * Derives facts from a package's segments: the total byte count, which is zero with no segments,
 * and whether any segment starts at an address.
 */
#include "firmwarepackage.h"

#include <algorithm>

qint64 FirmwarePackage::totalSize() const
{
    qint64 total = 0;
    for (const FirmwareSegment& segment : segments)
        total += segment.data.size();
    return total;
}

bool FirmwarePackage::hasBootloaderAt(quint32 address) const
{
    return std::any_of(segments.cbegin(), segments.cend(),
                       [address](const FirmwareSegment& segment) { return segment.address == address; });
}
