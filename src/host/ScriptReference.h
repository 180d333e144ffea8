// The script reference: every class, member, enumeration, callback shape, module, global and hook
// that scripts reach, printed from what the binding published (docs/scripting.md).
#pragma once

#include <string>

// Builds a Lua state with the whole script surface published and prints its catalogue as Markdown.
std::string ScriptReferenceMarkdown();
