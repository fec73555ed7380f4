#pragma once

// Engine objects built in code for the exporter's tests, and the printed form of what it writes.

#include "kvo/RigidBody.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Geometry.h"
#include "kvoSDK/Assembly.h"
#include "velmora/Document.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeToStringVisitor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kvovelmora::test {

// A fresh folder named after the running test and the process, removed with the object.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix)
        : m_path(std::filesystem::temp_directory_path() /
                 (prefix + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline kvo::RigidBodyRef rigidBody(const std::string& name)
{
    return kvo::RigidBodyRef(new kvo::RigidBody(kvo::Name(name)));
}

// A geometry of the name holding the shape (none for null).
inline kvoCollide::GeometryRef geometry(const std::string& name, kvoCollide::Shape* shape,
                                        const kvo::AffineMatrix4x4& transform = {})
{
    kvoCollide::GeometryRef result(new kvoCollide::Geometry(shape));
    result->setName(kvo::Name(name));
    result->setLocalTransform(transform);
    return result;
}

inline kvoCollide::Shape* box(double x, double y, double z)
{
    return new kvoCollide::Box(kvo::Vec3(x, y, z));
}

// The node as model text.
inline std::string printed(const velmora::NodePtr& node)
{
    velmora::NodeToStringVisitor printer(false);
    node->accept(printer);
    return printer.getText();
}

// Each member of the model printed alone, without its line break.
inline std::vector<std::string> memberTexts(const velmora::ModelDeclPtr& model)
{
    std::vector<std::string> texts;
    for (const auto& member : model->getMembers()) {
        auto text = printed(member);
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        texts.push_back(text);
    }
    return texts;
}

// The names of the document's model declarations, in document order.
inline std::vector<std::string> modelNames(const velmora::DocPtr& document)
{
    std::vector<std::string> names;
    for (const auto& member : document->getMembers()) {
        names.push_back(member->asModelDeclaration()->getName());
    }
    return names;
}

inline velmora::ModelDeclPtr model(const velmora::DocPtr& document, const std::string& name)
{
    return std::dynamic_pointer_cast<velmora::ModelDeclaration>(
        document->findDeclaration(name, velmora::NodeType::ModelDeclaration));
}

} // namespace kvovelmora::test
