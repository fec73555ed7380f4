#pragma once

// The protobuf runtime's log lines (an invalid UTF-8 text read or written, with the path of its
// field) go to the default logger, at the matching level, with the runtime's file and line.

namespace quorl {

// Routes them from the first call on; later calls do nothing. The decoder and every wrapper
// call it, so code that only uses the generated classes calls it itself.
void routeProtobufLog();

} // namespace quorl
