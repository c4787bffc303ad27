"""Writes a C++ table of the argument kinds of every OpenGL entry point, read
from glad's generated header, so the test build can decode the arguments that
glad's debug wrappers pass to their callbacks as C variadic arguments."""
import re
import sys

header, output = sys.argv[1], sys.argv[2]
pattern = re.compile(r"typedef\s+[\w\s\*]+\(GLAD_API_PTR \*PFN(GL\w+)PROC\)\((.*)\);")
long_types = {"GLsizeiptr", "GLintptr", "GLint64", "GLuint64", "GLsync", "GLDEBUGPROC"}
float_types = {"GLfloat", "GLclampf", "GLdouble", "GLclampd"}
unsigned_types = {"GLenum", "GLuint", "GLbitfield", "GLboolean", "GLubyte", "GLushort"}

def kind(param):
    param = param.strip()
    if param in ("void", ""):
        return ""
    if "*" in param:
        return "p"
    type_name = param.replace("const ", "").split()[0]
    if type_name in long_types:
        return "l"
    if type_name in float_types:
        return "f"
    if type_name in unsigned_types:
        return "u"
    return "i"

entries = {}
with open(header) as f:
    for line in f:
        m = pattern.match(line)
        if not m:
            continue
        name = m.group(1)
        params = m.group(2)
        codes = "".join(kind(p) for p in params.split(","))
        # glad names the PFN after the upper-cased function; keep the real name
        entries[name] = codes

real_names = {}
with open(header) as f:
    for line in f:
        m = re.match(r"#define (gl\w+) glad_debug_gl\w+", line)
        if m:
            real_names[m.group(1).upper()] = m.group(1)

with open(output, "w") as out:
    out.write("// Generated from glad's header: argument kinds of each GL entry point.\n")
    out.write("// u: unsigned 32-bit, i: signed 32-bit, l: 64-bit, f: float/double, p: pointer.\n")
    out.write("#pragma once\n#include <string_view>\n#include <utility>\n")
    out.write("namespace veltrane::testing {\ninline constexpr std::pair<std::string_view, std::string_view> GL_SIGNATURES[] = {\n")
    for upper in sorted(entries):
        name = real_names.get(upper)
        if name:
            out.write(f'  {{"{name}", "{entries[upper]}"}},\n')
    out.write("};\n}\n")
