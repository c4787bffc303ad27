#include "main/demo.hpp"

namespace veltrane {

struct Demo::State {};

Demo::Demo(std::unique_ptr<State> state) : state_(std::move(state)) {}
Demo::Demo(Demo&&) noexcept = default;
Demo& Demo::operator=(Demo&&) noexcept = default;
Demo::~Demo() = default;

Result<Demo> Demo::assemble(Application& /*app*/) { return Demo(std::make_unique<State>()); }

Result<void> Demo::fixed_step(Duration /*elapsed*/) { return {}; }

void Demo::resize(std::uint32_t /*width*/, std::uint32_t /*height*/) {}

void Demo::draw(Duration /*elapsed*/, Duration /*frame_time*/) {}

}  // namespace veltrane
