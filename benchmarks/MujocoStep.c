/*
 * Runs a MuJoCo simulation from XML text held in memory, behind plain C functions. A scene pairs
 * the model with the data that stepping changes; loading creates both, and freeing the scene ends
 * its use.
 */
#include "MujocoStep.h"

#include <mujoco/mujoco.h>

#include <stdlib.h>
#include <string.h>

struct MujocoScene {
    mjModel* model;
    mjData* data;
};

MujocoScene* mujocoSceneLoad(const char* text, double timeStep, double gravity, char* error,
                             int errorSize)
{
    /* The text goes to the loader as the one file of a virtual file system. */
    mjVFS* files = (mjVFS*)malloc(sizeof(mjVFS));
    if (!files) {
        return NULL;
    }
    mj_defaultVFS(files);
    const char* name = "scene.xml";
    const int size = (int)strlen(text);
    if (mj_makeEmptyFileVFS(files, name, size) != 0) {
        free(files);
        return NULL;
    }
    /* The call above only reserves the entry, so the bytes are copied into the slot found by name. */
    memcpy(files->filedata[mj_findFileVFS(files, name)], text, (size_t)size);
    mjModel* model = mj_loadXML(name, files, error, errorSize);
    /* The loaded model doesn't refer to these files, so they are released before the result is
       checked, on success and failure alike. */
    mj_deleteVFS(files);
    free(files);
    if (!model) {
        return NULL;
    }
    /* Set after loading, so the arguments override the time step and gravity of the XML. */
    model->opt.timestep = timeStep;
    model->opt.gravity[0] = 0.0;
    model->opt.gravity[1] = 0.0;
    /* A positive gravity pulls down the z axis: 9.81 gives (0, 0, -9.81). */
    model->opt.gravity[2] = -gravity;
    MujocoScene* scene = (MujocoScene*)malloc(sizeof(MujocoScene));
    if (!scene) {
        mj_deleteModel(model);
        return NULL;
    }
    scene->model = model;
    scene->data = mj_makeData(model);
    return scene;
}

void mujocoSceneStep(MujocoScene* scene)
{
    mj_step(scene->model, scene->data);
}

int mujocoSceneContacts(const MujocoScene* scene)
{
    /* Counts the contacts found during the latest step; none are searched for here at the
       positions it ended in. */
    return scene->data->ncon;
}

void mujocoSceneFree(MujocoScene* scene)
{
    /* Accepts the NULL that a failed load returns. */
    if (scene) {
        mj_deleteData(scene->data);
        mj_deleteModel(scene->model);
        free(scene);
    }
}
