/*
 * Hands each message box to the test hook when one is set, else to the installed presenter, else
 * prints its text as UTF-8 on standard error; the setters replace the function-local statics that
 * ShowMessage checks in that order.
 */
#include "platform/core/dialogs.h"

#include "platform/core/codepage.h"

#include <cstdio>

namespace {

MessagePresenter& Presenter()
{
    static MessagePresenter presenter;
    return presenter;
}

MessagePresenter& Hook()
{
    static MessagePresenter hook;
    return hook;
}

} // namespace

void ShowMessage(const String& text)
{
    if (Hook()) {
        // Copy: the hook may replace itself while it runs.
        MessagePresenter hook = Hook();
        hook(text);
        return;
    }
    if (Presenter()) {
        Presenter()(text);
        return;
    }
    std::string utf8 = ToUtf8(text);
    // The flush shows the line at once, even when standard error is buffered.
    std::fprintf(stderr, "%s\n", utf8.c_str());
    std::fflush(stderr);
}

namespace plat {

void SetMessagePresenter(MessagePresenter presenter)
{
    Presenter() = std::move(presenter);
}

void SetMessageBoxHook(MessagePresenter hook)
{
    Hook() = std::move(hook);
}

} // namespace plat
