#pragma once
// One view's draws in the order they go to the GPU. Opaque draws run front to back by queue,
// nearest far side first; those that share a program, a material, a mesh's submesh and their
// lights become one instanced draw (each instance's matrix in `instances`), so a street of lamps
// costs one draw call per material, not one per lamp. Blended draws stay one by one, back to front,
// because their order is their look.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/desktop/RenderWorld.h"

namespace vorn {

class Material;
struct ShaderProgram;

struct Draw {
    const RenderItem* item = nullptr;
    const SpriteItem* sprite = nullptr;
    int submesh = 0;
    Material* material = nullptr;
    const ShaderProgram* program = nullptr;
    int queue = 2000;
    // Along the view: to the far side of the bounds for opaque draws, to the centre for blended.
    float distance = 0.f;
    int lightCount = 0;
    const LightPicks* lights = nullptr;
};

struct DrawBatch {
    Draw draw;  // the nearest instance (the only one when count is 1)
    const ShaderProgram* instancedProgram = nullptr;
    uint32_t firstInstance = 0;  // into DrawQueue::instances
    uint32_t instanceCount = 1;
};

class DrawQueue {
public:
    void Clear();
    void Add(const Draw& d) { (d.queue < 2500 ? opaqueDraws : blended).push_back(d); }
    // Sorts, and groups opaque draws into batches; instancedFor gives the instanced program
    // for a draw's program (null: draw that one alone).
    template <typename InstancedFor>
    void Finish(InstancedFor&& instancedFor) {
        SortAndGroup();
        for (DrawBatch& b : opaque)
            if (b.instanceCount > 1) {
                b.instancedProgram = instancedFor(*b.draw.program);
                if (!b.instancedProgram) Split(b);
            }
        if (!split.empty()) MergeSplit();
    }

    // Opaque draws one by one, front to back (projectors read their receivers here).
    std::vector<Draw> opaqueDraws;
    std::vector<DrawBatch> opaque;
    std::vector<Draw> blended;
    std::vector<Mat4> instances;

private:
    struct Key {
        const void* program;
        const void* material;
        const void* mesh;
        int submesh;
        int lightCount;
        LightPicks lights;
        bool operator==(const Key& o) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    void SortAndGroup();
    void Split(DrawBatch& b);
    void MergeSplit();

    std::unordered_map<Key, uint32_t, KeyHash> batchOf;
    std::vector<uint32_t> drawBatch;
    std::vector<const RenderItem*> members;  // per batch, contiguous like instances
    std::vector<DrawBatch> split;
};

}  // namespace vorn
