#pragma once

#include "pad.h"
#include "setlist.h"

#include <QList>

// What the demo unit holds, as a musician's unit would: every mode's pads with
// that mode's functions (transport, markers and a few custom MIDI commands),
// short pad names, all ten colours and a few MIDI-in triggers; ten setlists of
// 120 songs named as musicians write them, some with characters that the
// track editor does not take ("-", "'").
QList<pad> demoPads();
QList<setlist> demoSetlists();
