/*
 * Builds shader programs in two steps and holds small GL helpers for renderbuffers and blended
 * triangle streams. Build only issues the compile and link commands; the first Ready collects
 * their results, stores the verdict and drops the shader objects, and later calls repeat that
 * verdict. Uniform values go through a per-program cache of locations, and they land in whichever
 * program is current, so Use has to come before Set.
 */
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
  // At least one zeroed char, so an empty log (length 0) still reads as a valid empty string.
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

bool Compiled(GLuint shader, const std::string& what, std::string& error) {
  GLint ok = GL_FALSE;
  // glCreateShader gives 0 on failure; ok then stays GL_FALSE and the GL is not asked about a
  // shader that does not exist.
  if (shader) glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE)
    error = "the " + what + " does not compile: " + (shader ? InfoLog(shader, false) : "the GL made no shader");
  return ok == GL_TRUE;
}

}  // namespace

std::unique_ptr<GlProgram> GlProgram::Build(const std::string& name, const char* vertexSource,
                                            const char* fragmentSource) {
  std::unique_ptr<GlProgram> p(new GlProgram());
  p->_name = name;
  p->_vertex = Compile(GL_VERTEX_SHADER, vertexSource);
  p->_fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource);
  p->_id = glCreateProgram();
  glAttachShader(p->_id, p->_vertex);
  glAttachShader(p->_id, p->_fragment);
  glLinkProgram(p->_id);
  return p;
}

bool GlProgram::Ready(std::string& error) {
  if (!_checked) {
    // The GL's answers wait for its work; they are asked once.
    _checked = true;
    GLint linked = GL_FALSE;
    // The && stops at the first stage that fails, so _failure keeps that stage's message and the
    // link is not queried.
    if (Compiled(_vertex, _name + " vertex shader", _failure) &&
        Compiled(_fragment, _name + " fragment shader", _failure)) {
      glGetProgramiv(_id, GL_LINK_STATUS, &linked);
      if (linked != GL_TRUE) _failure = "the " + _name + " shaders do not link: " + InfoLog(_id, true);
    }
    _linked = linked == GL_TRUE;
    glDeleteShader(_vertex);
    glDeleteShader(_fragment);
    // Zeroed because the destructor deletes these names too, and the GL ignores 0.
    _vertex = _fragment = 0;
  }
  if (!_linked) error = _failure;
  return _linked;
}

GlProgram::~GlProgram() {
  glDeleteShader(_vertex);
  glDeleteShader(_fragment);
  glDeleteProgram(_id);
}

GLint GlProgram::Uniform(const char* name) {
  auto it = _uniforms.find(name);
  if (it != _uniforms.end()) return it->second;
  GLint location = glGetUniformLocation(_id, name);
  // A location of -1 is cached as well, so an absent uniform is looked up just once.
  _uniforms.emplace(name, location);
  return location;
}

void GlProgram::Set(const char* name, const glm::mat3& m) {
  glUniformMatrix3fv(Uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

void GlProgram::Set(const char* name, const Mat4& m) {
  glUniformMatrix4fv(Uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

GLuint AttachRenderbuffer(GLenum attachment, GLenum format, int samples, int width, int height) {
  GLuint id = 0;
  glGenRenderbuffers(1, &id);
  glBindRenderbuffer(GL_RENDERBUFFER, id);
  if (samples > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
  else glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, id);
  return id;
}

void UploadBlendedTriangles(GLuint vao, GLuint vbo, const void* vertices, size_t vertexSize, size_t count) {
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: source alpha 0.5 over 1 gives
  // 0.5 * 1 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(vao);
  // Binding the vertex array does not bind GL_ARRAY_BUFFER, which glBufferData writes to.
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * vertexSize), vertices, GL_STREAM_DRAW);
}

void DrawBlendedTriangles(GLuint vao, GLuint vbo, const void* vertices, size_t vertexSize, size_t count) {
  UploadBlendedTriangles(vao, vbo, vertices, vertexSize, count);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(count));
  glBindVertexArray(0);
}

}  // namespace engine
