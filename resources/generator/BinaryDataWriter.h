#pragma once

// Writes the BinaryData namespace: a header with one pointer and one size per entry, the lookup
// by identifier, and the bytes spread over a fixed number of source files so that they compile
// in parallel.

#include "ByteBuffer.h"

#include <string>

namespace orvelle::resources
{
struct Entry
{
    std::string fileName;   // source file name, as listed beside the identifier
    std::string identifier; // from makeIdentifier
    Bytes data;
};

enum class SourceStyle
{
    stringLiterals, // fast to compile with GCC and Clang
    byteArrays      // for compilers with small string-literal limits
};

/** Writes include/BinaryData.h, BinaryData.cpp and BinaryData1.cpp .. BinaryData<numChunks>.cpp
    into folder, each only when its contents changed. Throws when two identifiers share a hash. */
void writeBinaryData (const std::vector<Entry>& entries, const std::string& folder, int numChunks, SourceStyle style);

/** Writes text to path unless the file already holds exactly that text. */
void writeFileIfChanged (const std::string& path, const std::string& text);
} // namespace orvelle::resources
