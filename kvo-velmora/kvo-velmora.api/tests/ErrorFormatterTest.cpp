/*
 * Checks the text that KvoVelmoraErrorFormatter gives for error codes, both as a plain error and
 * as a string-parameter error. One table holds a row for each code with the two expected texts and
 * the warning expected in the log. The first test runs each row through the formatter under a log
 * capture. The second walks the list of engine codes and fails for a code without a row, so a new
 * engine code needs a row here before the tests pass again.
 */
#include "kvovelmora/KvoVelmoraErrorFormatter.h"

#include "kvovelmora/KvoVelmoraErrors.h"
#include "velmora/LogCapture.h"
#include "velmora/StringParameterError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

// One row of the table. The location prefix is left out of both texts because the test adds it:
// code 5 as a plain error must come out as "model.velmora:12:5 Path is not absolute".
struct CodeCase {
    std::uint64_t code;
    // What a plain error and a string-parameter error with the parameter "chassis" format to,
    // after "model.velmora:12:5 ".
    std::string plain;
    // Independent of the plain text: a code may have a text for both forms, for one of them or for
    // neither, and the form without one gets the unknown-code text that ends in the number.
    std::string withParameter;
    // The name the missing-class warning gives for a plain error; empty for no warning.
    std::string warnedName;
};

// Both prefixes are followed by the code in decimal. They must stay above codeCases, whose
// initialiser reads them: namespace-scope variables of one source file are initialised in the
// order of their definition.
const std::string unknownPlain = "Unknown Error with error code ";
const std::string unknownParameter = "Unknown StringParameterError with error code ";

// The rows with a real text in both forms are the ones that expect a warning, and only for the
// plain error, where the parameter is absent. Code 17 has a text only with a parameter and code 10
// has none in either form, so neither warns.
const std::vector<CodeCase> codeCases{
    {1, "Expected Simulated Model to inherit one of Physics3D.System or Physics3D.Bodies.RigidBody",
     unknownParameter + "1", ""},
    {2, "Interaction must have at least one mateconnector belonging to a RigidBody",
     unknownParameter + "2", ""},
    {3, "KVO is not initialized, did you forget kvoInit?", unknownParameter + "3", ""},
    {4, "main_axis and normal in MateConnector must not be parallel", unknownParameter + "4", ""},
    {5, "Path is not absolute", "Path chassis is not absolute",
     "velmora::kvoerror::PathNotAbsolute"},
    {6, "Invalid .obj file", unknownParameter + "6", ""},
    {7, "Invalid friction model", unknownParameter + "7", ""},
    {8, "Duplicate kvo annotation", unknownParameter + "8", ""},
    {9, "Instance must be associated with a valid geometry", unknownParameter + "9", ""},
    {10, unknownPlain + "10", unknownParameter + "10", ""},
    {11, "A rigid body without geometries must have explicit mass and inertia tensor",
     unknownParameter + "11", ""},
    {12, "A rigid body's mass cannot be negative", unknownParameter + "12", ""},
    {13, "A rigid body's inertia tensor must be positive definite", unknownParameter + "13", ""},
    {14, "Two surface contact models have the same material pair referenced",
     unknownParameter + "14", ""},
    {15, "MateConnector must be placed in a RigidBody or System",
     "MateConnector chassis must be placed in a RigidBody or System",
     "velmora::kvoerror::MisplacedMateConnector"},
    {16, "The assignment is invalid due to an unsupported type assigned to the trait.",
     unknownParameter + "16", ""},
    {17, unknownPlain + "17", "Body chassis must be placed in a System", ""},
    {18, "TerrainMaterial does not have an KVO configuration file",
     "TerrainMaterial \"chassis\" does not have an KVO configuration file",
     "velmora::kvoerror::MissingTerrainMaterialConfiguration"},
    {19, "A material must be unique, make it a const model",
     "Material \"chassis\" must be unique, make it a const model",
     "velmora::kvoerror::MaterialsMustBeUnique"},
    {20, "A value is out of range", "chassis is out of range",
     "velmora::kvoerror::ValueOutOfRange"},
    {21, "A rigid body's mass must be a number, not NaN", unknownParameter + "21", ""},
    {22,
     "A MateConnector's main_axis and normal must have a direction: not zero, every component a "
     "finite number",
     "MateConnector axis chassis has no direction: it is zero or not finite",
     "velmora::kvoerror::MateConnectorAxisWithoutDirection"},
    {23, "A joint's two connectors must not sit on one body",
     "Joint chassis has both its connectors on one body", "velmora::kvoerror::JointOnOneBody"},
    {24, "A shape's size, radius and height must be positive, finite numbers",
     "Shape size chassis must be a positive, finite number",
     "velmora::kvoerror::ShapeSizeNotPositive"},
    {25, "A material's density must be zero or a number from 1e-150 to 1e150",
     "Material density chassis must be zero or a number from 1e-150 to 1e150",
     "velmora::kvoerror::MaterialDensityInvalid"},
    {26, "A shape's volume must lie from 1e-150 to 1e150 cubic metres",
     "Shape volume chassis must lie from 1e-150 to 1e150 cubic metres",
     "velmora::kvoerror::ShapeVolumeOutOfRange"},
    {27, "A rigid body's mass and the diagonal of its inertia tensor must lie from 1e-150 to 1e150",
     "Mass property chassis must lie from 1e-150 to 1e150",
     "velmora::kvoerror::MassPropertiesOutOfRange"},
    {28,
     "A rigid body's mass must give its shapes an inertia tensor whose diagonal lies from 1e-150 "
     "to 1e150",
     "Mass chassis gives the body's shapes an inertia tensor whose diagonal does not lie from "
     "1e-150 to 1e150",
     "velmora::kvoerror::MassGivesInertiaOutOfRange"},
    // Codes the engine side does not know go to the language's formatter.
    {0, unknownPlain + "0", unknownParameter + "0", ""},
    {29, unknownPlain + "29", unknownParameter + "29", ""},
    {20001, "Type not found", "Type \"chassis\" not found", "SemanticError::TypeNotFound"},
    {10001, "Expected declaration name", unknownParameter + "10001", ""},
};

// Each row is formatted twice with the same location, first without and then with the parameter,
// and the log is compared after each. Code 20 gives "A value is out of range" plus a warning, then
// "chassis is out of range" and no warning.
TEST(KvoVelmoraErrorFormatter, FormatsEveryCodePlainAndWithAParameter)
{
    // One formatter serves all rows, so a result that depended on an earlier code would show up as
    // a failure in a later row.
    KvoVelmoraErrorFormatter formatter;
    for (const auto& row : codeCases) {
        SCOPED_TRACE(row.code);
        // Made anew for each row, so that a warning is counted against the code that raised it.
        velmora::log::LogCapture capture(spdlog::level::warn);
        EXPECT_EQ(formatter.format(*velmora::Error::create(row.code, 12, 5, "model.velmora")),
                  "model.velmora:12:5 " + row.plain);
        // An empty name means that the log must stay empty, not that a warning without a name is
        // expected.
        const std::vector<std::string> warnings =
            row.warnedName.empty()
                ? std::vector<std::string>{}
                : std::vector<std::string>{
                      row.warnedName +
                      " is missing Class - please report this error to developers!"};
        EXPECT_EQ(capture.texts(), warnings);
        // Drops the plain error's warning; without this the check after the parameter error would
        // still find it.
        capture.clear();
        EXPECT_EQ(formatter.format(*velmora::StringParameterError::create(
                      row.code, 12, 5, "model.velmora", "chassis")),
                  "model.velmora:12:5 " + row.withParameter);
        // An error that brings its parameter never warns, whichever code it has.
        EXPECT_EQ(capture.texts(), std::vector<std::string>{});
    }
}

// Works in one direction only: each engine code must be in the table, but the table may hold more,
// as it does with 0, 29 and the language's own codes.
TEST(KvoVelmoraErrorFormatter, TheCaseTableCoversEveryEngineCode)
{
    std::set<std::uint64_t> tested;
    for (const auto& row : codeCases) {
        tested.insert(row.code);
    }
    for (const auto& entry : velmora::kvoerror::codeTexts()) {
        // The enumerator's name is printed on failure, so that the code lacking a row can be found
        // without looking up its number.
        EXPECT_TRUE(tested.count(entry.code)) << entry.enumeratorName;
    }
}

} // namespace
} // namespace kvovelmora
