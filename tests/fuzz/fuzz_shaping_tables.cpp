/*
 * Hands each libFuzzer input to fuzzingshapingTables, after the once-per-process Qt setup.
 */
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzing::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::shapingTables(data, size);
    return 0;
}
