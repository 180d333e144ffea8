// The fixed schema the sproto fuzz targets decode against: every field kind, nesting, recursion,
// keyed arrays and maps.
#pragma once

#include <string>

#include "platform/sproto/SchemaText.h"

inline std::string SprotoFuzzSchema() {
    static const std::string bin = platform::sproto::CompileSchemaText(R"(
        .Node { next 0 : Node  v 1 : integer  kids 2 : *Node }
        .Kv { k 0 : string  v 1 : integer }
        .Msg {
            .Cell { x 0 : integer  y 1 : integer  kind 2 : string }
            id 0 : integer  name 1 : string  ok 2 : boolean  w 3 : double  ratio 4 : integer(3)
            blob 5 : binary  ints 6 : *integer  flags 7 : *boolean  ws 8 : *double  names 9 : *string
            cells 10 : *Cell  byX 11 : *Cell(x)  kv 12 : *Kv()  node 13 : Node  far 3000 : integer
        }
    )",
                                                                       "fuzz.sproto")
                                       ->Write();
    return bin;
}
