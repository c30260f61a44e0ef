#pragma once

#include <stdexcept>

// Thrown by loadImage for a file whose extension no loader handles. what() is always
// "Image Format Exception"; the constructor's message is kept for the base class only.
class ImageFormatException : public std::runtime_error
{
public:
    ImageFormatException()
        : std::runtime_error("Unsupported image file format.")
    {
    }
    const char* what() const noexcept override { return "Image Format Exception"; }
};
