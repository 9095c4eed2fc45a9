#include "engine/render/gl/GlProgram.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

namespace engine {

namespace {

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> text(size_t(std::max(length, 1)), '\0');
  if (isProgram) glGetProgramInfoLog(object, length, nullptr, text.data());
  else glGetShaderInfoLog(object, length, nullptr, text.data());
  return std::string(text.data());
}

GLuint Compile(GLenum stage, const char* source) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// Why a shader did not compile, or empty when it did.
std::string CompileProblem(GLuint shader) {
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  return ok == GL_TRUE ? std::string() : InfoLog(shader, false);
}

}  // namespace

// Only the link's result is asked for: each question waits for the driver
// (in a browser, a round trip to its GPU process), and a shader that does
// not compile fails the link too, so the shaders are asked only then.
std::unique_ptr<GlProgram> GlProgram::Build(const std::string& name, const char* vertexSource,
                                            const char* fragmentSource, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource), fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    if (std::string problem = CompileProblem(vs); !problem.empty())
      error = "the " + name + " vertex shader does not compile: " + problem;
    else if (problem = CompileProblem(fs); !problem.empty())
      error = "the " + name + " fragment shader does not compile: " + problem;
    else
      error = "the " + name + " shaders do not link: " + InfoLog(program, true);
  }
  glDeleteShader(vs);
  glDeleteShader(fs);
  if (ok != GL_TRUE) {
    glDeleteProgram(program);
    return nullptr;
  }
  return std::unique_ptr<GlProgram>(new GlProgram(program));
}

GlProgram::~GlProgram() { glDeleteProgram(_id); }

GLint GlProgram::Uniform(const char* name) {
  auto it = _uniforms.find(name);
  if (it != _uniforms.end()) return it->second;
  GLint location = glGetUniformLocation(_id, name);
  _uniforms.emplace(name, location);
  return location;
}

void GlProgram::Set(const char* name, const glm::mat3& m) {
  glUniformMatrix3fv(Uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

void GlProgram::Set(const char* name, const Mat4& m) {
  glUniformMatrix4fv(Uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

void UploadBlendedTriangles(GLuint vao, GLuint vbo, const void* vertices, size_t vertexSize, size_t count) {
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * vertexSize), vertices, GL_STREAM_DRAW);
}

void DrawBlendedTriangles(GLuint vao, GLuint vbo, const void* vertices, size_t vertexSize, size_t count) {
  UploadBlendedTriangles(vao, vbo, vertices, vertexSize, count);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(count));
  glBindVertexArray(0);
}

}  // namespace engine
