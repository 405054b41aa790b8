#pragma once
// The hooks through which lower floors reach the windows of higher ones. Start-up sets them
// before anything else runs; the tests' main sets them the same way.
namespace startup {
void wireFloors();
} // namespace startup
