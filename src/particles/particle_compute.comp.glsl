#version 460 core

// One simulated step: emit, age, recolour, move, collide and append every
// surviving particle to the output buffer through one atomic counter.

#define WORK_GROUP_SIZE 64
#define MAX_EMIITER_COUNT 1
#define EMITTER_SOURCE_TYPE_SPHERE 0u
#define EMITTER_SOURCE_TYPE_CONE 1u
#define MOVEMENT_SUBSTEPS 10
#define DISC_SAMPLE_TRIES 64

#if MAX_EMIITER_COUNT != 1
#error "an invocation keeps one emitted particle"
#endif

layout(local_size_x = WORK_GROUP_SIZE, local_size_y = 1, local_size_z = 1) in;

struct Particle {
  vec3 position;
  vec3 velocity;
  vec3 acceleration;
  vec4 color;
  float maxLifetime;
  float lifetime;  // 0 or less: dead
};

struct Emitter {
  vec3 position;
  uint emit;
  float minVelocityScale;
  float maxVelocityScale;
  float minAccelerationScale;
  float maxAccelerationScale;
  float minLifetime;
  float maxLifetime;
  vec3 initialVelocity;
  uint sourceType;
  float sourceSphereRadius;
  vec3 sourceConeDirection;
  float sourceConeMinRadius;
  float sourceConeMaxRadius;
  float sourceConeMinDistance;
  float sourceConeMaxDistance;
};

layout(std430, binding = 1) readonly buffer particlesInBuffer {
  Particle particlesIn[];
};

layout(std430, binding = 2) writeonly buffer particlesOutBuffer {
  Particle particlesOut[];
};

layout(binding = 3, offset = 0) uniform atomic_uint currentOutIndex;

layout(std140, binding = 4) uniform emitterBuffer {
  Emitter emitters[MAX_EMIITER_COUNT];
};

uniform float timeDelta;
uniform sampler2D scenePositions;
uniform sampler2D sceneNormals;
uniform mat4 viewProjectMatrix;
uniform sampler1D colorOverLifetime;
uniform uint lastCount = 0;
uniform bool enableCollision = false;

// The values of the step that every invocation needs, read once at the start
// of main, before any branch. The software rasteriser runs both sides of a
// branch, and inside one it fetches a uniform (or a member of the emitter
// block) for each invocation instead of once for all of them: the
// view-projection matrix alone cost a sixth of a step with collisions.
float stepTime;
bool collide;
mat4 viewProject;
Emitter emitter;

void readStepValues() {
  stepTime = timeDelta;
  collide = enableCollision;
  // Column by column and member by member: a copy of the whole matrix or
  // record is fetched again where it is used.
  viewProject[0] = viewProjectMatrix[0];
  viewProject[1] = viewProjectMatrix[1];
  viewProject[2] = viewProjectMatrix[2];
  viewProject[3] = viewProjectMatrix[3];
  emitter.position = emitters[0].position;
  emitter.emit = emitters[0].emit;
  emitter.minVelocityScale = emitters[0].minVelocityScale;
  emitter.maxVelocityScale = emitters[0].maxVelocityScale;
  emitter.minAccelerationScale = emitters[0].minAccelerationScale;
  emitter.maxAccelerationScale = emitters[0].maxAccelerationScale;
  emitter.minLifetime = emitters[0].minLifetime;
  emitter.maxLifetime = emitters[0].maxLifetime;
  emitter.initialVelocity = emitters[0].initialVelocity;
  emitter.sourceType = emitters[0].sourceType;
  emitter.sourceSphereRadius = emitters[0].sourceSphereRadius;
  emitter.sourceConeDirection = emitters[0].sourceConeDirection;
  emitter.sourceConeMinRadius = emitters[0].sourceConeMinRadius;
  emitter.sourceConeMaxRadius = emitters[0].sourceConeMaxRadius;
  emitter.sourceConeMinDistance = emitters[0].sourceConeMinDistance;
  emitter.sourceConeMaxDistance = emitters[0].sourceConeMaxDistance;
}

// Arithmetic hashes without trigonometry (fract and dot only), from three
// floats to one, two and three values in [0, 1).
float hash13(vec3 p3) {
  p3 = fract(p3 * 0.1031);
  p3 += dot(p3, p3.zyx + 31.32);
  return fract((p3.x + p3.y) * p3.z);
}

vec2 hash23(vec3 p3) {
  p3 = fract(p3 * vec3(0.1031, 0.1030, 0.0973));
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.xx + p3.yz) * p3.zy);
}

vec3 hash33(vec3 p3) {
  p3 = fract(p3 * vec3(0.1031, 0.1030, 0.0973));
  p3 += dot(p3, p3.yxz + 33.33);
  return fract((p3.xxy + p3.yxx) * p3.zyx);
}

// Each draw moves the seed on, so the next draw of the invocation differs.
float randomNorm(inout vec3 seed) {
  float value = hash13(seed);
  seed.x += 1.0;
  return value;
}

vec2 randomNorm2(inout vec3 seed) {
  vec2 value = hash23(seed);
  seed.y += 1.0;
  return value;
}

vec3 randomNorm3(inout vec3 seed) {
  vec3 value = hash33(seed);
  seed.z += 1.0;
  return value;
}

vec4 colorAt(float age) {
  return textureLod(colorOverLifetime, age, 0.0);
}

// Appends go through the one counter a work group at a time: the group adds
// up its invocations' appends in shared memory and reserves one range of
// slots with a single atomic add. With one counter increment per append, all
// invocations contend for the counter, and on the software rasteriser that
// took longer than the simulation itself. The counter is never left above the
// capacity: the part of a range past the end is given back and its particles
// are dropped.
shared uint groupAppends;
shared uint groupFirstSlot;

uint reserveGroupSlots(uint appends) {
  uint offset = appends > 0u ? atomicAdd(groupAppends, appends) : 0u;
  memoryBarrierShared();
  barrier();
  if (gl_LocalInvocationIndex == 0u) {
    uint count = groupAppends;
    uint first = 0u;
    if (count > 0u) {
      first = atomicCounterAdd(currentOutIndex, count);
      uint capacity = uint(particlesOut.length());
      uint past = first >= capacity ? count : max(first + count, capacity) - capacity;
      if (past > 0u) atomicCounterSubtract(currentOutIndex, past);
    }
    groupFirstSlot = first;
  }
  memoryBarrierShared();
  barrier();
  return groupFirstSlot + offset;
}

void storeAt(uint slot, Particle particle) {
  if (slot < uint(particlesOut.length())) particlesOut[slot] = particle;
}

// A point of the unit disc by rejection; the bounded number of tries keeps a
// degenerate seed from looping forever.
vec2 randomDiscPoint(inout vec3 seed) {
  for (int i = 0; i < DISC_SAMPLE_TRIES; ++i) {
    vec2 p = (randomNorm2(seed) - 0.5) * 2.0;
    if (p.x * p.x + p.y * p.y <= 1.0) return p;
  }
  return vec2(0.0);
}

Particle emitParticle(inout vec3 seed) {
  vec3 position = emitter.position;
  vec3 velocity = vec3(0.0);
  vec3 acceleration = vec3(0.0);

  if (emitter.sourceType == EMITTER_SOURCE_TYPE_SPHERE) {
    velocity = randomNorm3(seed) * 2.0 - 1.0;
    acceleration = velocity;
  } else {
    float r = randomNorm(seed);
    float radius = emitter.sourceConeMinRadius + (emitter.sourceConeMaxRadius - emitter.sourceConeMinRadius) * r;
    float distance = emitter.sourceConeMinDistance
        + (emitter.sourceConeMaxDistance - emitter.sourceConeMinDistance) * r;
    vec3 base = normalize(emitter.sourceConeDirection);
    vec2 p = randomDiscPoint(seed);
    vec3 a = (base.x == 0.0 && base.y == 0.0) ? vec3(1.0, 0.0, 0.0) : vec3(-base.y, base.x, 0.0);
    vec3 sideA = cross(base, a);
    vec3 sideB = cross(base, sideA);
    vec3 o = sideA * p.x + sideB * p.y;
    vec3 offset = o * radius + base * distance;
    vec3 offsetMin = o * emitter.sourceConeMinRadius + base * emitter.sourceConeMinDistance;
    vec3 offsetMax = o * emitter.sourceConeMaxRadius + base * emitter.sourceConeMaxDistance;
    position += offset;
    velocity = normalize(offsetMax - offsetMin);
    acceleration = base;
  }

  float velocityScale = emitter.minVelocityScale
      + (emitter.maxVelocityScale - emitter.minVelocityScale) * randomNorm(seed);
  float accelerationScale = emitter.minAccelerationScale
      + (emitter.maxAccelerationScale - emitter.minAccelerationScale) * randomNorm(seed);
  velocity = velocity * velocityScale + emitter.initialVelocity;
  acceleration *= accelerationScale;

  float lifetime = emitter.minLifetime + (emitter.maxLifetime - emitter.minLifetime) * randomNorm(seed);
  // A new particle is neither aged nor moved in the step that emits it.
  return Particle(position, velocity, acceleration, colorAt(0.0), lifetime, lifetime);
}

// The screen-space test against the G-buffer surface seen at the particle's
// pixel, in two parts. The first, run at every sub-step: whether that surface
// lies within `threshold` of the particle.
bool nearSurface(Particle particle, float threshold, out vec2 uv, out vec3 scenePosition) {
  vec4 clip = viewProject * vec4(particle.position, 1.0);
  if (!(clip.w > 0.0)) return false;  // behind the eye: never in view
  vec4 ndc = clip / clip.w;
  if (max(abs(ndc.x), max(abs(ndc.y), abs(ndc.z))) > 1.0) return false;

  uv = ndc.xy / 2.0 + 0.5;
  scenePosition = textureLod(scenePositions, uv, 0.0).xyz;
  if (scenePosition == vec3(0.0)) return false;  // no geometry at this pixel
  return distance(particle.position, scenePosition) < threshold;
}

// The second, for a particle near the surface: it bounces off the surface
// unless it moves away from it.
bool bounce(inout Particle particle, vec2 uv, vec3 scenePosition) {
  vec3 normal = textureLod(sceneNormals, uv, 0.0).xyz;
  if (normal != vec3(0.0)) normal = normalize(normal);
  if (dot(normal, particle.velocity) > 0.0) return false;  // moving away

  if (normal == vec3(0.0)) {
    vec3 away = particle.position - scenePosition;
    if (away == vec3(0.0)) return false;  // no direction to bounce in
    normal = normalize(away);
  }
  particle.velocity = reflect(particle.velocity, normal);
  // Keep the tangential speed and 5 % of the reflected normal speed.
  particle.velocity -= normal * dot(particle.velocity, normal) * 0.95;
  particle.position = scenePosition;
  return true;
}

void moveParticle(inout Particle particle) {
  vec3 movement = particle.velocity * stepTime / float(MOVEMENT_SUBSTEPS);
  float stepLength = length(movement);
  if (stepLength == 0.0) return;
  // The loop without the collision test is kept apart: the software
  // rasteriser runs the test's texture reads in every sub-step otherwise.
  if (!collide) {
    for (int i = 0; i < MOVEMENT_SUBSTEPS; ++i) particle.position += movement;
    return;
  }
  float threshold = 5.0 * stepLength;
  // The sub-steps run in the inner loop until one comes near the surface;
  // the rest of the test runs outside it, so that the normal is read only
  // for a sub-step near the surface (and, where both sides of a branch are
  // run, once for a particle far from surfaces instead of at every sub-step).
  int substep = 0;
  while (substep < MOVEMENT_SUBSTEPS) {
    bool near = false;
    vec2 uv;
    vec3 scenePosition;
    while (substep < MOVEMENT_SUBSTEPS && !near) {
      particle.position += movement;
      ++substep;
      near = nearSurface(particle, threshold, uv, scenePosition);
    }
    if (near && bounce(particle, uv, scenePosition)) {
      movement = particle.velocity * stepTime / float(MOVEMENT_SUBSTEPS);
    }
  }
}

// Ages, recolours, moves and jitters a live particle; false when it dies.
bool advanceParticle(inout Particle particle, inout vec3 seed) {
  particle.lifetime -= stepTime;
  if (particle.lifetime <= 0.0) return false;

  particle.color = colorAt(1.0 - particle.lifetime / particle.maxLifetime);
  moveParticle(particle);
  particle.velocity += particle.acceleration * stepTime;

  float u = randomNorm(seed);
  float jitter = (2.0 * u - 1.0) * ((emitter.maxVelocityScale - emitter.minVelocityScale) / 2.0)
      * stepTime * 0.25;
  particle.velocity += vec3(jitter);
  return true;
}

void main() {
  readStepValues();
  if (gl_LocalInvocationIndex == 0u) groupAppends = 0u;
  memoryBarrierShared();
  barrier();

  uint pid = gl_GlobalInvocationID.x;

  // Slots past the input array read as a dead particle.
  Particle particle = Particle(vec3(0.0), vec3(0.0), vec3(0.0), vec4(0.0), 0.0, 0.0);
  if (pid < uint(particlesIn.length())) particle = particlesIn[pid];

  vec3 seed = vec3(float(pid)) + particle.position + particle.velocity + particle.color.rgb
      + vec3(particle.lifetime);

  // The emitted particle is appended before the survivor.
  bool emitted = emitter.emit != 0u && pid < emitter.emit;
  Particle born;
  if (emitted) born = emitParticle(seed);

  bool survived = pid <= lastCount && advanceParticle(particle, seed);

  // Every invocation reaches the barriers of the reservation.
  uint slot = reserveGroupSlots(uint(emitted) + uint(survived));
  if (emitted) storeAt(slot++, born);
  if (survived) storeAt(slot, particle);
}
