// The master list merge as a forward search, pass by pass, byte by byte: the
// reference that the indexed merge must match byte for byte. Tests only.
#pragma once

#include "merge/MasterMerge.h"

merge::MergeOutcome ReferenceMerge(char separator, const merge::MergePaths& paths,
                                   const merge::MergeMode& mode,
                                   const TStringList& Schluessel_Liste,
                                   const TStringList& Mengen_Liste, IMergeHost& host);
