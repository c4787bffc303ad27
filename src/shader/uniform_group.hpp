#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/error.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"

namespace veltrane {

// One member of a uniform group: the group's typed uniform, the record field
// that fills it, the field's name (debug text) and the GLSL suffix that names
// it after the group's base name (".outerAngle").
template <class Group, class Record, class V>
struct GroupMember {
  using Value = V;
  Uniform<PrimitiveUniformImpl<V>> Group::*uniform;
  V Record::*field;
  std::string_view field_name;
  std::string_view suffix;
};

template <class Group, class Record, class V>
constexpr GroupMember<Group, Record, V> group_member(Uniform<PrimitiveUniformImpl<V>> Group::*uniform,
                                                    V Record::*field, std::string_view field_name,
                                                    std::string_view suffix) {
  return {uniform, field, field_name, suffix};
}

// The shared mechanism of the uniform groups that mirror a GLSL structure.
// A group derives from UniformGroup<Group, Record>, declares one typed uniform
// per structure member in GLSL order, and lists them in a static members()
// tuple of group_member(...) entries in the same order, with TYPE_NAME.
template <class Group, class RecordType>
struct UniformGroup {
  using Record = RecordType;

  // Looks up every member as base + suffix ("spotLights[4].outerAngle"), in
  // member order; the first missing one ends the load with its error as is.
  static Result<Group> load(const ShaderProgram& program, std::string_view base) {
    Group group{};
    std::optional<Error> failure;
    std::string name;
    const auto load_member = [&](const auto& member) {
      name.assign(base);
      name += member.suffix;
      auto found = program.uniform<typename std::decay_t<decltype(member)>::Value>(name);
      if (!found) {
        failure.emplace(std::move(found.error()));
        return false;
      }
      group.*(member.uniform) = std::move(*found);
      return true;
    };
    std::apply([&](const auto&... members) { (load_member(members) && ...); }, Group::members());
    if (failure) return std::unexpected(std::move(*failure));
    return group;
  }

  // Fills every member's cache from the record's same-named fields.
  void store(const Record& record) {
    std::apply([&](const auto&... members) { ((self().*(members.uniform)).data.store(record.*(members.field)), ...); },
               Group::members());
  }

  // One glUniform* call per member, in member order, from the caches.
  void upload() const {
    std::apply([&](const auto&... members) { ((self().*(members.uniform)).data.upload(), ...); },
               Group::members());
  }

  void set(const Record& record) {
    store(record);
    upload();
  }

  std::string to_string() const {
    std::string out(Group::TYPE_NAME);
    out += " { ";
    bool first = true;
    const auto add = [&](const auto& member) {
      if (!first) out += ", ";
      first = false;
      out += member.field_name;
      out += ": ";
      out += (self().*(member.uniform)).to_string();
    };
    std::apply([&](const auto&... members) { (add(members), ...); }, Group::members());
    return out + " }";
  }

 private:
  Group& self() { return static_cast<Group&>(*this); }
  const Group& self() const { return static_cast<const Group&>(*this); }
};

}  // namespace veltrane
