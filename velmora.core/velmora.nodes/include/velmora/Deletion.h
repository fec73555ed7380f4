#pragma once

#include "velmora/Node.h"
#include "velmora/Token.h"

#include <vector>

namespace velmora {

// A "delete <path>" entry of a model body. It holds no links, so `unbind` has nothing to do.
class Deletion : public Node, public std::enable_shared_from_this<Deletion> {
public:
    static DeletionPtr create(std::vector<Token> targetSegments);

    DeletionPtr asDeletion() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;

protected:
    explicit Deletion(std::vector<Token> targetSegments);

private:
    std::vector<Token> m_targetSegments;
};

} // namespace velmora
