// The memory floor of a particle step: every invocation reads one particle
// record and writes it to the other buffer and does nothing else. With
// GROUP_APPEND defined, the records take the step's way out instead: its
// work-group reservation of slots (three barriers, one counter increment per
// group) and its store.
//
// The bench puts all of the step's source before its main function ahead of
// this text, so that both programs declare, read and write the same records
// through the same bindings and work groups.

void main() {
#ifdef GROUP_APPEND
  if (gl_LocalInvocationIndex == 0u) groupAppends = 0u;
  memoryBarrierShared();
  barrier();
#endif

  uint pid = gl_GlobalInvocationID.x;
  bool live = pid < uint(particlesIn.length());
  Particle particle;
  if (live) particle = particlesIn[pid];

#ifdef GROUP_APPEND
  uint slot = reserveGroupSlots(uint(live));
  if (live) storeAt(slot, particle);
#else
  if (live && pid < uint(particlesOut.length())) particlesOut[pid] = particle;
#endif
}
