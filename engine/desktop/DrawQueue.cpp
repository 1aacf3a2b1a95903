/*
 * Orders a frame's draws and packs opaque ones that share program, material, mesh, submesh and
 * lights into instanced batches. SortAndGroup sorts both lists, then lays out instances and
 * members so that each batch owns one contiguous range. Split breaks up a batch that cannot be
 * instanced, and MergeSplit must follow to put the pieces back in drawing order.
 */
#include "engine/desktop/DrawQueue.h"

#include <algorithm>
#include <functional>

#include "engine/render/SpriteRenderer.h"

namespace vorn {

// Hashes only the first lightCount lights; the count is mixed in as well.
size_t DrawQueue::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<const void*>()(k.program);
    auto mix = [&](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<const void*>()(k.material));
    mix(std::hash<const void*>()(k.mesh));
    mix(size_t(k.submesh) * 31 + size_t(k.lightCount));
    for (int i = 0; i < k.lightCount; ++i) mix(size_t(k.lights[size_t(i)]));
    return h;
}

void DrawQueue::Clear() {
    opaqueDraws.clear();
    opaque.clear();
    blended.clear();
    instances.clear();
    members.clear();
    split.clear();
}

void DrawQueue::SortAndGroup() {
    // Nearest first, so that closer surfaces can hide farther ones before these are shaded.
    std::stable_sort(opaqueDraws.begin(), opaqueDraws.end(), [](const Draw& a, const Draw& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.distance < b.distance;
    });
    // Farthest first, because blending needs what lies behind to be drawn already. Sorting order
    // outranks distance, and draws without a sprite count as order 0.
    std::stable_sort(blended.begin(), blended.end(), [](const Draw& a, const Draw& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        int oa = a.sprite ? a.sprite->renderer->sortingOrder : 0;
        int ob = b.sprite ? b.sprite->renderer->sortingOrder : 0;
        if (oa != ob) return oa < ob;
        return a.distance > b.distance;
    });

    // Batches in the order of their nearest member: the list is sorted, so that is the order
    // in which each first appears. A batch never spans two queues (the queue is part of the
    // program or the material, both in the key, except a material's own queue number).
    batchOf.clear();
    drawBatch.assign(opaqueDraws.size(), 0);
    for (size_t i = 0; i < opaqueDraws.size(); ++i) {
        const Draw& d = opaqueDraws[i];
        Key k{d.program, d.material,   d.item ? static_cast<const void*>(d.item->mesh) : nullptr,
              d.submesh, d.lightCount, d.lights ? *d.lights : LightPicks{}};
        // Unused slots are zeroed so leftover picks cannot make two otherwise equal keys differ.
        for (int j = d.lightCount; j < MAX_LOCAL_LIGHTS; ++j) k.lights[size_t(j)] = 0;
        auto [at, added] = batchOf.try_emplace(k, uint32_t(opaque.size()));
        if (added) {
            DrawBatch b;
            b.draw = d;
            b.instanceCount = 0;
            opaque.push_back(b);
        }
        drawBatch[i] = at->second;
        ++opaque[at->second].instanceCount;
    }
    // Running totals give each batch its range: counts 3, 1, 2 start at 0, 3, 4. The counts are
    // then reset to serve as fill cursors below, and end at the same values.
    uint32_t next = 0;
    for (DrawBatch& b : opaque) {
        b.firstInstance = next;
        next += b.instanceCount;
        b.instanceCount = 0;
    }
    instances.resize(next);
    members.resize(next);
    for (size_t i = 0; i < opaqueDraws.size(); ++i) {
        DrawBatch& b = opaque[drawBatch[i]];
        uint32_t slot = b.firstInstance + b.instanceCount++;
        const RenderItem* item = opaqueDraws[i].item;
        instances[slot] = item ? item->model : Mat4(1.f);
        members[slot] = item;
    }
}

// The batch keeps its first member and the others become batches of one: a range of 3 starting at
// 4 leaves 4 here and puts 5 and 6 into split. They wait there because growing opaque could move
// the batch being referenced.
void DrawQueue::Split(DrawBatch& b) {
    // No instanced program: every member draws alone, in the batch's place.
    for (uint32_t i = 1; i < b.instanceCount; ++i) {
        DrawBatch one = b;
        one.draw.item = members[b.firstInstance + i];
        one.draw.lights = one.draw.item ? &one.draw.item->lights : nullptr;
        one.firstInstance = b.firstInstance + i;
        one.instanceCount = 1;
        split.push_back(one);
    }
    b.instanceCount = 1;
}

// Ranges were handed out in batch order, so sorting by firstInstance within a queue returns each
// piece to its batch's place.
void DrawQueue::MergeSplit() {
    opaque.insert(opaque.end(), split.begin(), split.end());
    std::stable_sort(opaque.begin(), opaque.end(), [](const DrawBatch& a, const DrawBatch& b) {
        if (a.draw.queue != b.draw.queue) return a.draw.queue < b.draw.queue;
        return a.firstInstance < b.firstInstance;
    });
    split.clear();
}

}  // namespace vorn
