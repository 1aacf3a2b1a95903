/*
 * Packs the observed components into one bit stream and unpacks such a stream into the same
 * components. Nothing marks where one part ends and the next begins, so both ends must observe
 * matching components in the same order. Reading takes two passes: every part goes into staging
 * first, and ApplyStream() runs only once all were accepted and the bits came out even.
 */
#include "multiplayer/NetworkView.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "platform/net/LogText.h"

namespace vorn {

void NetworkView::Observe(Component* component) {
    if (!component || !dynamic_cast<INetworkStream*>(component)) return;
    for (auto& h : observed)
        if (h.Get() == component) return;
    observed.emplace_back(component);
}

bool NetworkView::WriteState(std::vector<uint8_t>& out) {
    // The countdown starts at 0, so a view's first state is whole, as is the next one after
    // SendFullSoon().
    const bool full = fullCountdown <= 0;
    fullCountdown = full ? fullEvery : fullCountdown - 1;
    BitWriter w(out);
    w.Bits(FORMAT, 3);
    w.Bool(full);
    const StreamContext context{full, origin};
    for (auto& h : observed)
        if (auto* s = dynamic_cast<INetworkStream*>(h.Get())) s->WriteStream(w, context);
    w.Flush();
    return true;
}

bool NetworkView::ReadState(std::span<const uint8_t> state) {
    BitReader r(state);
    std::string why;
    const uint32_t format = r.Bits(3);
    const bool full = r.Bool();
    std::vector<INetworkStream*> streams;
    for (auto& h : observed)
        if (auto* s = dynamic_cast<INetworkStream*>(h.Get())) streams.push_back(s);
    if (format != FORMAT) {
        why = fmt::format("format {} is not {}", format, FORMAT);
    } else if (!full && !baseline) {
        // Leaves ahead of the drop counter, so statesDropped() does not grow while a baseline is
        // awaited.
        return false;  // waiting for a whole state; not a fault
    } else {
        const StreamContext context{full, origin};
        for (INetworkStream* s : streams)
            if (!s->ReadStream(r, context, why)) break;
        // A component's own reason is kept; a read broken off early would leave bits over anyway.
        if (why.empty() && !r.AtCleanEnd())
            why = r.failed() ? "the state ends early" : "bytes left over after the state";
    }
    if (!why.empty()) {
        ++dropped;
        // The first few and then one in a hundred: a hostile peer cannot flood the log.
        if (droppedLogged < 5 || dropped % 100 == 0) {
            ++droppedLogged;
            net::LogPeerText(LogLevel::Warning, "Dropped a state of \"{}\" ({} bytes): {}",
                             node()->name, state.size(), why);
        }
        return false;
    }
    for (INetworkStream* s : streams) s->ApplyStream();
    if (full) baseline = true;
    ++read;
    return true;
}

}  // namespace vorn
