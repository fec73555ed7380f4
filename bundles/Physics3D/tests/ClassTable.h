#pragma once

// The bundle's 95 model types: registry key and entries in listing order.

#include <string>
#include <vector>

namespace velmora::Physics3D::Testing {

// A model type: its registry key and its entries in listing order, a name marked "~" being no
// single-object field (a number, flag, string or list).
struct ClassRow {
    std::string key;
    std::string entries;
};

std::vector<ClassRow> allRows();
// The two oriented-friction traits, which no factory makes: trait key and the entries a model
// carrying the trait gains, in the same form.
std::vector<ClassRow> orientedFrictionTraitRows();
std::vector<std::string> entriesOf(const ClassRow& row);
std::vector<std::string> objectFieldsOf(const ClassRow& row);
// "Physics3D::Bodies::Body" as model text writes it: "Physics3D.Bodies.Body".
std::string modelPathOf(const std::string& key);

} // namespace velmora::Physics3D::Testing
