/*
 * Builds a ComputerCopy from the setlists, pads and configuration of a unit's data.
 */
#include "computercopy.h"

#include "kestaldata.h"

ComputerCopy ComputerCopy::of(const KestalData& data)
{
    return {data.setlists, data.pads, data.config};
}
