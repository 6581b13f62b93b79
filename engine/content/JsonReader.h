#pragma once
// JSON text to an ordered document in one pass whose cost grows with the length of the text alone,
// noting every key given twice in one object. nlohmann's parser keeps one of the values without a word,
// and a designer who wrote a field twice meant something by it; its callback parser, which could see the
// keys, rescans the enclosing list at the end of every object (quadratic in the number of objects).

#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/TypeInfo.h"

namespace salvo {

// The document, with the JSON pointer of each repeated key added to duplicateKeys in the order met. A
// repeated key's later value replaces the earlier one where the key first stood. Throws what
// Json::parse throws: Json::parse_error with the byte (1 = the first) of a syntax error, and
// Json::out_of_range for a number beyond a double ("1e400"). A NUL byte anywhere is a parse error at its
// place: the library's lexer takes one for the end of the text and would ignore whatever follows it.
Json readJson(std::string_view text, std::vector<std::string>& duplicateKeys);

}  // namespace salvo
