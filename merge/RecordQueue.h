// Which of the record files waiting in the output folder the run takes next.
#pragma once

#include "platform/core/types.h"

namespace merge {

// The bare name of the record file ("~*.txt") to merge next: the one delivered first.
// The transfer never replaces a waiting copy: a record file delivered while one of
// its name waits gets the next number (~Inventur.txt, ~Inventur_2.txt, ...,
// ~Inventur_10.txt), so the copies of one name are taken in the order of their
// numbers, which is the order of delivery; copies of different names by name.
// False when none waits.
bool NextRecordFile(const AnsiString& outputFolder, AnsiString& bareName);

} // namespace merge
