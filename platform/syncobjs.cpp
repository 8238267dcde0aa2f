/*
 * Enter locks mutex_ and Leave unlocks it, so every Enter needs a later Leave.
 */
#include "syncobjs.h"

TCriticalSection::TCriticalSection() = default;
TCriticalSection::~TCriticalSection() = default;

void TCriticalSection::Enter()
{
    mutex_.lock();
}
void TCriticalSection::Leave()
{
    mutex_.unlock();
}
