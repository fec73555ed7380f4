#pragma once

// How Object::toJson writes an object. The defaults give the object's plain JSON text; the other
// choices make the text exact, strictly valid and linear in the size of a tree whose objects are
// shared.

namespace velmora::Core {

struct JsonOptions {
    // Nested objects in full; else a nested object that has a uuid is written as a stub of its
    // name, uuid and type list.
    bool writeNested = false;
    // Reals as json::appendReal writes them (velmora/JsonText.h): the shortest form that reads
    // back as the same double, infinities and NaN as the strings "inf", "-inf" and "nan"; else
    // six significant digits, and null.
    bool exactReals = false;
    // Strings as json::appendString writes them: each ill-formed UTF-8 sequence as U+FFFD; else
    // every byte as it is.
    bool replaceInvalidUtf8 = false;
    // With writeNested: an object that has a uuid is written in full where it first appears and
    // as its stub at every later reference.
    bool eachObjectOnce = false;
};

// The tree as the velmora tool prints it: each object in full once, later references as stubs,
// reals exact, strings valid UTF-8.
inline constexpr JsonOptions toolTreeForm{
    .writeNested = true, .exactReals = true, .replaceInvalidUtf8 = true, .eachObjectOnce = true};

} // namespace velmora::Core
