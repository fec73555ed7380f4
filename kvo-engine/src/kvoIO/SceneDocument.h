#pragma once

// What the scene writer and reader share: the document's keys and limits, and how numbers
// that JSON text cannot hold are spelled.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvoIO::scene {

using Json = nlohmann::json;

constexpr std::string_view formatName = "kvo-scene";
constexpr std::int64_t version = 1;
// The binary form: these bytes, the version as four bytes little-endian, then the CBOR document.
constexpr std::string_view magic = "KVOSCENE";
constexpr std::size_t headerBytes = magic.size() + 4;
// Documents nest at most three levels (the root, a table, an object, an array of numbers);
// deeper input is refused while it is parsed.
constexpr std::size_t maxDepth = 4;

// A number; in text a non-finite one becomes "inf", "-inf" or "nan".
Json number(double value, bool text);

} // namespace kvoIO::scene
