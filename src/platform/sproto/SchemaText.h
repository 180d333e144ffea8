// The sproto schema language: text with user types, fields and protocols, compiled to a Schema (and
// from there to the binary schema that `newproto` reads).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/sproto/Schema.h"

namespace platform::sproto {

// Compiles schema text. A fault throws SchemaError with "FILE:LINE:COLUMN: what is wrong", the
// position being where the offending token starts (lines and columns from 1).
std::shared_ptr<Schema> CompileSchemaText(std::string_view text, const std::string& fileName);

}  // namespace platform::sproto
