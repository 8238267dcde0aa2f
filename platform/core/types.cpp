/*
 * Keeps the message and the UTF-8 copy that what() returns.
 */
#include "platform/core/types.h"

#include "platform/core/codepage.h"

Exception::Exception(String message) : message_(std::move(message)), utf8_(ToUtf8(message_)) {}
