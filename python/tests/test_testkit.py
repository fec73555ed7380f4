"""What the test kit gives the other tests beside the installed modules: a model's scene as the
class the kit binds to it."""

import _KvoVelmoraPyApi as api
import KvoVelmoraTestKit as kit

from conftest import DATA

MOTOR = DATA / "Motor.velmora"


def test_a_scene_comes_as_the_class_another_module_bound_to_it(simulation):
    result = api.load_from_file(simulation, str(MOTOR), str(DATA))
    assert api.Result_errors(result) == ()
    motor = api.Result_scene(result)
    assert isinstance(motor, kit.System)
    assert motor.getName() == "Motor"
    assert motor.getTypeNames()[-1] == "velmora::Physics3D::System"
