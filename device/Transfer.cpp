#include "device/Transfer.h"

void RunTransfer(const TransferSettings& settings, IGelmar& library, TransferBuffers& buffers,
                 ITransferHost& host)
{
    (void)settings;
    (void)library;
    (void)buffers;
    (void)host;
}
