#pragma once

#include <cstddef>
#include <cstdint>

// What each fuzz target feeds its bytes to. The libFuzzer targets and the regression test call
// the same functions, so an input that once failed is replayed exactly as the fuzzer ran it.
// Each returns normally for any input: a refusal is one of the program's own exceptions, caught
// here; anything else (a crash, a sanitizer report, another exception) is a finding. The picture
// entries return true when a picture came out, false when the input was refused.
namespace fuzzing
{

// Starts the offscreen Qt application the picture code needs (fonts, painting). Once per process.
void initialize(int* argc, char*** argv);

bool wmfPlayer(const uint8_t* data, size_t size);
bool emfPath(const uint8_t* data, size_t size);
// The first byte chooses the file's extension (raster formats, .wmf, .emf); the rest is the
// file, loaded through loadImage from a private temporary folder.
bool pictureLoader(const uint8_t* data, size_t size);
void projectReader(const uint8_t* data, size_t size);
void textLines(const uint8_t* data, size_t size);

} // namespace fuzzing
