// Basic text types and the exception class of the platform layer.
//
// Two kinds of text meet in this program: the text of controls (Unicode, held as
// UTF-16 like the desktop platform holds it) and 8-bit text in the ANSI code page,
// which is what files and the vendor library see. Keeping them as distinct types
// makes every crossing between the two explicit (see codepage.h).
#pragma once

#include <exception>
#include <string>

// Text of controls and messages: UTF-16.
using String = std::u16string;
// 8-bit text in the ANSI code page (Windows-1252): one byte is one character.
using AnsiString = std::string;

// The platform's exception class: carries a message that the exception box shows.
class Exception : public std::exception {
public:
    explicit Exception(String message);
    const String& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    String message_;
    std::string utf8_;
};

// Raised by text-to-number conversions.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
