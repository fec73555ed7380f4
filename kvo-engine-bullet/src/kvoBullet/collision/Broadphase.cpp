#include "kvoBullet/collision/Broadphase.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace kvoBullet {
namespace {

// Memory of the library's allocator, handed back unless released.
struct AlignedFree {
    void operator()(void* memory) const { btAlignedFree(memory); }
};
template <typename T>
using Owned = std::unique_ptr<T, AlignedFree>;

// A node as the tree's own are made, which the tree frees as its own.
Owned<btDbvtNode> newNode()
{
    return Owned<btDbvtNode>(new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode());
}

// The tree's leaves and inner nodes, the tree left as it was.
void takeApart(const btDbvt& tree, std::vector<btDbvtNode*>& leaves,
               std::vector<btDbvtNode*>& inner, std::vector<btDbvtNode*>& stack)
{
    if (tree.m_root) {
        stack.push_back(tree.m_root);
    }
    while (!stack.empty()) {
        btDbvtNode* node = stack.back();
        stack.pop_back();
        if (node->isleaf()) {
            leaves.push_back(node);
        } else {
            inner.push_back(node);
            stack.push_back(node->childs[0]);
            stack.push_back(node->childs[1]);
        }
    }
}

// Joins the leaves from `first` to `last` under inner nodes taken from `inner`: the halves on
// either side of the median of their centres along the axis they spread most, each joined so.
btDbvtNode* join(btDbvtNode** first, btDbvtNode** last, std::vector<btDbvtNode*>& inner)
{
    if (last - first == 1) {
        return *first;
    }
    btVector3 low = (*first)->volume.Center();
    btVector3 high = low;
    for (btDbvtNode** leaf = first + 1; leaf != last; ++leaf) {
        low.setMin((*leaf)->volume.Center());
        high.setMax((*leaf)->volume.Center());
    }
    const int axis = (high - low).maxAxis();
    btDbvtNode** middle = first + (last - first) / 2;
    std::nth_element(first, middle, last, [axis](const btDbvtNode* a, const btDbvtNode* b) {
        return a->volume.Center()[axis] < b->volume.Center()[axis];
    });
    btDbvtNode* node = inner.back();
    inner.pop_back();
    node->childs[0] = join(first, middle, inner);
    node->childs[1] = join(middle, last, inner);
    node->childs[0]->parent = node;
    node->childs[1]->parent = node;
    Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
    return node;
}

// Builds the tree anew over its leaves, reusing its inner nodes.
void rebalance(btDbvt& tree)
{
    std::vector<btDbvtNode*> leaves;
    std::vector<btDbvtNode*> inner;
    std::vector<btDbvtNode*> stack;
    // All memory first: an allocation that fails leaves the tree as it was.
    const auto count = static_cast<std::size_t>(tree.m_leaves);
    leaves.reserve(count);
    inner.reserve(count);
    stack.reserve(2 * count);
    takeApart(tree, leaves, inner, stack);
    if (leaves.empty()) {
        return;
    }
    tree.m_root = join(leaves.data(), leaves.data() + leaves.size(), inner);
    tree.m_root->parent = nullptr;
}

// Adds the pairs of overlapping leaves it is handed to the broad phase's pair cache.
struct PairFinder : btDbvt::ICollide {
    explicit PairFinder(btDbvtBroadphase& into)
        : broadphase(into)
    {}

    void Process(const btDbvtNode* a, const btDbvtNode* b) override
    {
        broadphase.m_paircache->addOverlappingPair(static_cast<btBroadphaseProxy*>(a->data),
                                                   static_cast<btBroadphaseProxy*>(b->data));
        ++broadphase.m_newpairs;
    }

    btDbvtBroadphase& broadphase;
};

} // namespace

btBroadphaseProxy* Broadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int,
                                           void* userPtr, int collisionFilterGroup,
                                           int collisionFilterMask, btDispatcher*)
{
    btDbvt& tree = m_sets[DYNAMIC_SET];
    Owned<btDbvtNode> leafMemory = newNode();
    Owned<btDbvtNode> rootMemory = tree.m_root ? newNode() : nullptr;
    auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16))
        btDbvtProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
    btDbvtNode* leaf = leafMemory.release();
    btDbvtNode* root = rootMemory.release();
    proxy->stage = m_stageCurrent;
    proxy->m_uniqueId = ++m_gid;
    proxy->leaf = leaf;
    leaf->volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    leaf->data = proxy;
    if (root) {
        Merge(tree.m_root->volume, leaf->volume, root->volume);
        root->childs[0] = tree.m_root;
        root->childs[1] = leaf;
        tree.m_root->parent = root;
        leaf->parent = root;
        tree.m_root = root;
    } else {
        tree.m_root = leaf;
    }
    ++tree.m_leaves;
    // First in its stage's list of proxies.
    btDbvtProxy*& stage = m_stageRoots[m_stageCurrent];
    proxy->links[0] = nullptr;
    proxy->links[1] = stage;
    if (stage) {
        stage->links[0] = proxy;
    }
    stage = proxy;
    m_added = true;
    return proxy;
}

void Broadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                         const btVector3& aabbMax, btDispatcher* dispatcher)
{
    settle();
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
}

void Broadphase::calculateOverlappingPairs(btDispatcher* dispatcher)
{
    settle();
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

void Broadphase::dropPairs(btDispatcher* dispatcher)
{
    struct Every : btOverlapCallback {
        bool processOverlap(btBroadphasePair&) override { return true; }
    } every;
    m_paircache->processAllOverlappingPairs(&every, dispatcher);
}

void Broadphase::settle()
{
    if (!m_added) {
        return;
    }
    btDbvt& moving = m_sets[DYNAMIC_SET];
    btDbvt& fixed = m_sets[FIXED_SET];
    rebalance(moving);
    PairFinder finder(*this);
    moving.collideTTpersistentStack(moving.m_root, moving.m_root, finder);
    moving.collideTTpersistentStack(moving.m_root, fixed.m_root, finder);
    m_added = false;
}

} // namespace kvoBullet
