// The merge run (the work of the main window's Button1Click).
#include "merge/MergeRun.h"

void RunMerge(const MergeSettings& settings, TStringList& Schluessel_Liste,
              TStringList& Mengen_Liste, IMergeHost& host)
{
    (void)settings;
    (void)host;
    Schluessel_Liste.Clear();
    Mengen_Liste.Clear();
}
