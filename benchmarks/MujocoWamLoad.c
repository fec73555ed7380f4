/* The peer's figure beside velmora_load_benchmark's wamScene: MuJoCo's mj_loadXML of a URDF robot,
 * a process's first load and its later ones, as median and minimum.
 *
 *     mujoco_wam_load URDF MESHDIR [ROUNDS]
 *
 * The URDF is loaded from a copy that tells the compiler where its meshes are (MESHDIR, with the
 * mesh paths stripped to their file names) and to leave the visual geometries out, whose meshes
 * are of a format the peer does not read. Each first load runs in a process of its own, forked
 * before any load; the later loads run one after another in this process after one load that is
 * not counted. ROUNDS (default 9) of each. */

#include <mujoco/mujoco.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

/* The whole file as a string, or NULL. */
static char* readText(const char* path)
{
    FILE* file = fopen(path, "rb");
    if (!file) {
        return NULL;
    }
    char* text = NULL;
    size_t size = 0;
    if (fseek(file, 0, SEEK_END) == 0) {
        const long length = ftell(file);
        if (length >= 0 && fseek(file, 0, SEEK_SET) == 0) {
            text = malloc((size_t)length + 1);
            size = text ? fread(text, 1, (size_t)length, file) : 0;
            if (text) {
                text[size] = '\0';
            }
        }
    }
    fclose(file);
    return text;
}

/* Writes the URDF with the compiler settings after the robot's opening tag into a new temporary
 * file, whose name goes to `path`; 0 on success. */
static int writeLoadableCopy(const char* urdf, const char* meshDir, char* path, size_t size)
{
    char* text = readText(urdf);
    const char* robot = text ? strstr(text, "<robot") : NULL;
    const char* tagEnd = robot ? strchr(robot, '>') : NULL;
    if (!tagEnd) {
        free(text);
        return -1;
    }
    snprintf(path, size, "/tmp/mujoco-wam-load-XXXXXX.urdf");
    const int fd = mkstemps(path, 5);
    FILE* out = fd >= 0 ? fdopen(fd, "w") : NULL;
    if (!out) {
        free(text);
        return -1;
    }
    const size_t head = (size_t)(tagEnd - text) + 1;
    fwrite(text, 1, head, out);
    fprintf(out,
            "<mujoco><compiler meshdir=\"%s\" strippath=\"true\" discardvisual=\"true\"/>"
            "</mujoco>",
            meshDir);
    fputs(text + head, out);
    free(text);
    return fclose(out) == 0 ? 0 : -1;
}

/* The time of one load in milliseconds; negative when the model did not load. */
static double timeLoad(const char* path)
{
    char error[1000] = "";
    const double start = nowMs();
    mjModel* model = mj_loadXML(path, NULL, error, sizeof error);
    const double elapsed = nowMs() - start;
    if (!model) {
        fprintf(stderr, "mj_loadXML: %s\n", error);
        return -1.0;
    }
    mj_deleteModel(model);
    return elapsed;
}

/* The first load of a new process, forked from this one before it loaded anything. */
static double timeFirstLoad(const char* path)
{
    int channel[2];
    if (pipe(channel) != 0) {
        return -1.0;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const double elapsed = timeLoad(path);
        const ssize_t written = write(channel[1], &elapsed, sizeof elapsed);
        _exit(written == (ssize_t)sizeof elapsed && elapsed >= 0.0 ? 0 : 1);
    }
    close(channel[1]);
    double elapsed = -1.0;
    if (child < 0 || read(channel[0], &elapsed, sizeof elapsed) != (ssize_t)sizeof elapsed) {
        elapsed = -1.0;
    }
    close(channel[0]);
    int status = 0;
    if (child > 0) {
        waitpid(child, &status, 0);
    }
    return elapsed;
}

static int compareTimes(const void* a, const void* b)
{
    const double x = *(const double*)a;
    const double y = *(const double*)b;
    return (x > y) - (x < y);
}

/* Prints the median and the minimum of the times, sorting them. */
static void report(const char* what, double* times, int count)
{
    qsort(times, (size_t)count, sizeof *times, compareTimes);
    const double median =
        count % 2 ? times[count / 2] : (times[count / 2 - 1] + times[count / 2]) / 2.0;
    printf("mujoco_wam_load/%s: median %.3f ms, min %.3f ms (%d)\n", what, median, times[0], count);
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s URDF MESHDIR [ROUNDS]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 3 ? atoi(argv[3]) : 9;
    if (rounds < 1 || rounds > 10000) {
        fprintf(stderr, "%s: ROUNDS must be 1 to 10000\n", argv[0]);
        return 2;
    }
    char path[256];
    if (writeLoadableCopy(argv[1], argv[2], path, sizeof path) != 0) {
        fprintf(stderr, "%s: cannot make a loadable copy of %s\n", argv[0], argv[1]);
        return 1;
    }
    double* first = malloc(sizeof(double) * (size_t)rounds);
    double* later = malloc(sizeof(double) * (size_t)rounds);
    int failed = !first || !later;
    for (int k = 0; k < rounds && !failed; ++k) {
        first[k] = timeFirstLoad(path);
        failed = first[k] < 0.0;
    }
    failed = failed || timeLoad(path) < 0.0;
    for (int k = 0; k < rounds && !failed; ++k) {
        later[k] = timeLoad(path);
        failed = later[k] < 0.0;
    }
    unlink(path);
    if (!failed) {
        printf("mj_loadXML of %s (MuJoCo %d)\n", argv[1], mj_version());
        report("first", first, rounds);
        report("later", later, rounds);
    }
    free(first);
    free(later);
    return failed ? 1 : 0;
}
