#ifndef VELMORA_BENCHMARKS_MUJOCO_STEP_H
#define VELMORA_BENCHMARKS_MUJOCO_STEP_H

/* The peer the step benchmark compares with: a MuJoCo model loaded from text (MJCF or URDF,
   its meshes read from disk) and stepped. */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MujocoScene MujocoScene;

/* Loads the model of `text` with the time step and the gravity (0, 0, -gravity); null, with
   the loader's message in `error`, when it fails. */
MujocoScene* mujocoSceneLoad(const char* text, double timeStep, double gravity, char* error,
                             int errorSize);
void mujocoSceneStep(MujocoScene* scene);
/* The number of contacts the last step found. */
int mujocoSceneContacts(const MujocoScene* scene);
void mujocoSceneFree(MujocoScene* scene);

#ifdef __cplusplus
}
#endif

#endif
