/*
 * Forwards each TCriticalSection call to a recursive mutex, so every Enter needs a matching Leave
 * on the same thread.
 */
#include "platform/core/syncobjs.h"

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
bool TCriticalSection::TryEnter()
{
    return mutex_.try_lock();
}
