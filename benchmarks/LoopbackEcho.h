#pragma once

// The controller's side of the loopback round trips, and the bare round trip they are measured
// against: a reply socket in a thread of its own sends every request back, and the request socket
// times the round trip. Both on the loopback interface, on a port the system picks.

#include <benchmark/benchmark.h>
#include <zmq.hpp>

#include <string>
#include <thread>

namespace velmora::benchmarks {

// A request socket of its own context, connected to the endpoint.
struct LoopbackRequester {
    explicit LoopbackRequester(const std::string& endpoint)
        : socket(context, zmq::socket_type::req)
    {
        socket.set(zmq::sockopt::linger, 0);
        socket.connect(endpoint);
    }

    zmq::context_t context;
    zmq::socket_t socket;
};

// One round trip of `frame` per iteration through an echoing reply socket.
inline void echoRoundTrips(benchmark::State& state, const std::string& frame)
{
    zmq::context_t context;
    zmq::socket_t replier(context, zmq::socket_type::rep);
    replier.set(zmq::sockopt::linger, 0);
    replier.bind("tcp://127.0.0.1:*");
    std::thread echoing([&replier] {
        try {
            while (true) {
                zmq::message_t request;
                if (replier.recv(request)) {
                    replier.send(request, zmq::send_flags::none);
                }
            }
        } catch (const zmq::error_t&) {
            // The context was shut down.
        }
    });
    {
        LoopbackRequester requester(replier.get(zmq::sockopt::last_endpoint));
        for (auto _ : state) {
            requester.socket.send(zmq::buffer(frame));
            zmq::message_t reply;
            benchmark::DoNotOptimize(requester.socket.recv(reply));
        }
    }
    context.shutdown();
    echoing.join();
    replier.close();
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
}

} // namespace velmora::benchmarks
