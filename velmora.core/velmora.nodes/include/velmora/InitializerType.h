#pragma once

#include "velmora/Type.h"

#include <string>

namespace velmora {

// The type of one brace initializer. The initializer's bound type points back
// at this node; `unbind` breaks that cycle.
class InitializerType : public Type, public std::enable_shared_from_this<InitializerType> {
public:
    static InitializerTypePtr create(InitializerPtr initializer);

    const InitializerPtr& getInitializer() const { return m_initializer; }

    std::string getTypeName() const override;
    std::string getUnderscoredName() const override;
    // Converts to a model without traits of its own whose attribute
    // declarations match the elements one by one.
    bool isConvertibleTo(const TypePtr& other) const override;

    InitializerTypePtr asInitializerType() override { return shared_from_this(); }
    TypePtr asType() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    void unbind() override;

protected:
    explicit InitializerType(InitializerPtr initializer);

private:
    InitializerPtr m_initializer;
};

} // namespace velmora
