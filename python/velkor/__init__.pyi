# Type stubs of the package velkor (the compiled module _velkor, re-exported).
import enum
import os
from typing import Callable, Iterable, Iterator, Optional, Sequence, Tuple, Union, overload

__version__: str

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
_Text = Union[str, bytes]
_Point = Union[vec3_t, Tuple[float, float, float], Sequence[float]]

class Error(Exception):
    number: int
    source: str
    description: str
    def __init__(self, number: int, source: str, description: str) -> None: ...

class MissingTextureSizes(Error):
    textures: list[str]
    def __init__(self, number: int, source: str, description: str, textures: Iterable[str] = ...) -> None: ...

class AxisConstants(enum.IntEnum):
    xAxis = 0
    yAxis = 1
    zAxis = 2

xAxis: AxisConstants
yAxis: AxisConstants
zAxis: AxisConstants

class NotificationType(enum.IntEnum):
    ntProgressOnly = -1
    ntStatus = 0
    ntChangedTeamItem = 1
    ntChangedSpawnFlag = 2
    ntChangedRedBlueLighting = 3
    ntChangedEntityAngle = 4
    ntSwappedTexture = 5
    ntSwappedModel = 6
    ntHonoredDuvraKeyValue = 7
    ntChangedValue = 8
    ntChangedRedBlueMessage = 9
    ntTextureNotLocked = 10

ntProgressOnly: NotificationType
ntStatus: NotificationType
ntChangedTeamItem: NotificationType
ntChangedSpawnFlag: NotificationType
ntChangedRedBlueLighting: NotificationType
ntChangedEntityAngle: NotificationType
ntSwappedTexture: NotificationType
ntSwappedModel: NotificationType
ntHonoredDuvraKeyValue: NotificationType
ntChangedValue: NotificationType
ntChangedRedBlueMessage: NotificationType
ntTextureNotLocked: NotificationType

class CTFColors(enum.IntEnum):
    Red = 0
    Blue = 1

Red: CTFColors
Blue: CTFColors

# Records: values that copy whole and compare by value.
class vec3_t:
    x: float
    y: float
    z: float
    @overload
    def __init__(self, x: float = 0.0, y: float = 0.0, z: float = 0.0) -> None: ...
    @overload
    def __init__(self, xyz: Sequence[float]) -> None: ...
    def __iter__(self) -> Iterator[float]: ...

class st_t:
    s: float
    t: float
    def __init__(self, s: float = 0.0, t: float = 0.0) -> None: ...

class texdef_t:
    texture: str
    hShift: float
    vShift: float
    Rotation: float
    hScale: float
    vScale: float
    ContentFlags: int
    SurfaceFlags: int
    LightingFlags: int
    def __init__(self) -> None: ...

class plane_t:
    normal: vec3_t
    dist: float
    type: int
    def __init__(self) -> None: ...

class face_t:
    # Read and set as whole lists: changing an element of the list read changes nothing in the face.
    planepts: list[vec3_t]
    st: list[st_t]
    texdef: texdef_t
    plane: plane_t
    def __init__(self) -> None: ...

class texmat_t:
    xx: float
    xy: float
    xz: float
    yx: float
    yy: float
    yz: float
    def __init__(self) -> None: ...

class texaxes_t:
    u: vec3_t
    v: vec3_t
    def __init__(self) -> None: ...

class faces_t:
    faces: list[face_t]
    def __init__(self) -> None: ...

class texture_t:
    Name: str
    width: int
    height: int
    contents: int
    flags: int
    Value: int
    texture_number: int
    shadername: str
    bFromShader: bool
    fTrans: float
    nShaderFlags: int
    color: vec3_t
    inuse: bool
    filename: str
    def __init__(self) -> None: ...

class TextureSize:
    Width: int
    Height: int
    def __init__(self, Width: int = 0, Height: int = 0) -> None: ...

class BrushFormCounts:
    classic: int
    valve: int
    brushDef: int
    def __init__(self) -> None: ...

def PlaneFromPoints(face: face_t) -> None: ...

# The map's objects, shared: an object held here outlives the map it came from.
class Key:
    Name: str
    Value: str

class Keys:
    @property
    def Count(self) -> int: ...
    def Clear(self) -> None: ...
    def Add(self, Name: _Text, Value: _Text) -> Key: ...
    def AddSilent(self, objKey: Key) -> None: ...
    def Exists(self, vntIndexKey: Union[int, _Text]) -> bool: ...
    def Item(self, vntIndexKey: Union[int, _Text]) -> Optional[Key]: ...
    def Remove(self, vntIndexKey: Union[int, _Text]) -> None: ...
    def get(self, name: str, default: Optional[Key] = None) -> Optional[Key]: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[Key]: ...
    @overload
    def __getitem__(self, index: int) -> Key: ...
    @overload
    def __getitem__(self, index: slice) -> list[Key]: ...
    @overload
    def __getitem__(self, index: str) -> Key: ...
    def __delitem__(self, index: Union[int, str]) -> None: ...
    def __contains__(self, item: Union[str, Key]) -> bool: ...

class BrushItem: ...

class Brush(BrushItem):
    faces: list[face_t]
    mins: vec3_t
    maxs: vec3_t
    TextureAxes: list[texaxes_t]
    @property
    def IsValve220(self) -> bool: ...

class PatchDef2(BrushItem):
    texture: str
    width: int
    height: int
    contents: int
    flags: int
    Value: int
    faces: list[face_t]

class BrushDef(BrushItem):
    faces: list[face_t]
    TextureMatrices: list[texmat_t]

class Brushes:
    @property
    def Count(self) -> int: ...
    def Clear(self) -> None: ...
    def AddBrush(self, Key: Optional[str] = None) -> Brush: ...
    def AddPatchDef2(self, Key: Optional[str] = None) -> PatchDef2: ...
    def AddBrushDef(self, Key: Optional[str] = None) -> BrushDef: ...
    def AddSilent(self, obj: object) -> None: ...
    def Item(self, vntIndexKey: Union[int, _Text]) -> BrushItem: ...
    def Remove(self, position: int) -> None: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[BrushItem]: ...
    @overload
    def __getitem__(self, index: int) -> BrushItem: ...
    @overload
    def __getitem__(self, index: slice) -> list[BrushItem]: ...
    def __delitem__(self, index: int) -> None: ...
    def __contains__(self, item: object) -> bool: ...

class Entity:
    @property
    def Brushes(self) -> Brushes: ...
    @property
    def Keys(self) -> Keys: ...
    Classname: str
    def FindKey(self, name: _Text) -> Optional[Key]: ...

class Entities:
    @property
    def Count(self) -> int: ...
    def Clear(self) -> None: ...
    def Add(self) -> Entity: ...
    def AddSilent(self, objEntity: Entity) -> None: ...
    def Item(self, vntIndexKey: Union[int, _Text]) -> Entity: ...
    def Remove(self, position: int) -> None: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[Entity]: ...
    @overload
    def __getitem__(self, index: int) -> Entity: ...
    @overload
    def __getitem__(self, index: slice) -> list[Entity]: ...
    def __delitem__(self, index: int) -> None: ...
    def __contains__(self, item: object) -> bool: ...

# Events: returning True (the object itself) aborts the operation with velkor.Error -2147220501
# "Aborted action..."; any other value lets it go on. An exception raised by the callable is ignored with a
# RuntimeWarning; KeyboardInterrupt and SystemExit also abort.
class MapFile:
    def __init__(self) -> None: ...
    Entities: Entities
    def LoadFile(self, filename: _Path) -> None: ...
    def SaveFile(self, filename: _Path) -> None: ...
    @property
    def filename(self) -> str: ...
    @property
    def FileSize(self) -> int: ...
    @property
    def BytesRead(self) -> str: ...
    @property
    def LineNumber(self) -> str: ...
    @property
    def Busy(self) -> bool: ...
    def GetWorldspawn(self) -> Optional[Entity]: ...
    @property
    def TotalBrushCount(self) -> int: ...
    ProgressInterval: int
    def Abort(self) -> None: ...
    def HighestTarget(self) -> int: ...
    ExtendedReading: bool
    @property
    def RawLine(self) -> str: ...
    on_loading: Optional[Callable[[int], object]]
    on_saving: Optional[Callable[[int], object]]
    # An independent deep copy: the document, filename, ProgressInterval and ExtendedReading; no callbacks.
    def copy(self) -> MapFile: ...
    def __deepcopy__(self, memo: object) -> MapFile: ...

def CreateMapFile() -> MapFile: ...

class SubstitutionTable:
    @overload
    def __init__(self) -> None: ...
    @overload
    def __init__(self, rows: int) -> None: ...
    @overload
    def __init__(self, pairs: Iterable[Tuple[_Text, _Text]]) -> None: ...
    def IsInitialized(self) -> bool: ...
    def Rows(self) -> int: ...
    @overload
    def Cell(self, column: int, row: int) -> str: ...
    @overload
    def Cell(self, column: int, row: int, value: _Text) -> None: ...
    def AddRow(self, a: _Text, b: _Text) -> None: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[Tuple[str, str]]: ...

class ConversionProperties:
    Textures: SubstitutionTable
    Models: SubstitutionTable
    SwapModels: bool
    SwapTextures: bool
    AdjustTeamItems: bool
    AdjustSpawnFlags: bool
    AdjustRedBlueLighting: bool
    Adjust3WAllianceSpawnFlags: bool
    AdjustRedBlueMessage: bool
    HonorDuvraKeyValue: bool
    def __init__(self) -> None: ...

class MirrorTools:
    def __init__(self) -> None: ...
    def Abort(self) -> None: ...
    ProgressInterval: int
    def FlipMap(self, map: MapFile, axis: int, TextureLock: bool = False, Origin: _Point = ...) -> None: ...
    def RotateMap(self, map: MapFile, axis: int, Degrees: float, TextureLock: bool = False,
                  Origin: _Point = ...) -> None: ...
    def CTFConversion(self, map: MapFile, cp: ConversionProperties) -> None: ...
    on_notification: Optional[Callable[[str, int, NotificationType], object]]

def CreateMirrorTools() -> MirrorTools: ...

class MergeOptions:
    def __init__(self) -> None: ...
    UnifyBrushForms: bool
    TextureSizes: Optional[Callable[[str], Union[TextureSize, Tuple[int, int], None]]]
    Status: Optional[Callable[[str], object]]
    Progress: Optional[Callable[[int, int], object]]
    AbortRequested: Optional[Callable[[], object]]

class MergeFindings:
    class Limit(enum.IntEnum):
        Locations = 0
        GameEntities = 1
        Brushes = 2
        BrushSides = 3

    class TeamCounts:
        Flags: int
        SpawnPoints: int
        PlayerStarts: int
        def __init__(self) -> None: ...

    class Renamed:
        Entry: int
        From: str
        To: str
        Keys: int
        def __init__(self) -> None: ...

    class DanglingLink:
        Entry: int
        Classname: str
        Key: str
        Name: str
        def __init__(self) -> None: ...

    class DoubledEntity:
        Classname: str
        Origin: str
        Entries: list[int]
        def __init__(self) -> None: ...

    class TeamClassCount:
        Red: str
        Blue: str
        RedCount: int
        BlueCount: int
        def __init__(self) -> None: ...

    class ExtraWorlds:
        Entry: int
        Count: int
        def __init__(self) -> None: ...

    class LimitCrossed:
        What: MergeFindings.Limit
        Count: int
        Maximum: int
        def __init__(self) -> None: ...

    Red: MergeFindings.TeamCounts
    Blue: MergeFindings.TeamCounts
    NeutralFlags: int
    TeamClasses: list[MergeFindings.TeamClassCount]
    ExtraWorldEntities: list[MergeFindings.ExtraWorlds]
    RenamedLinks: list[MergeFindings.Renamed]
    RenamedTeams: list[MergeFindings.Renamed]
    DanglingLinks: list[MergeFindings.DanglingLink]
    DoubledEntities: list[MergeFindings.DoubledEntity]
    EmptyEntries: list[int]
    LimitsCrossed: list[MergeFindings.LimitCrossed]
    def __init__(self) -> None: ...

class MergeResult:
    class RenamedKey:
        Entry: int
        Key: str
        From: str
        To: str
        def __init__(self) -> None: ...

    @property
    def Map(self) -> MapFile: ...
    @property
    def BrushFormSteps(self) -> list[str]: ...
    @property
    def RenamedKeys(self) -> list[MergeResult.RenamedKey]: ...
    @property
    def EntityEntries(self) -> list[int]: ...
    @property
    def WorldEntry(self) -> int: ...
    @property
    def Findings(self) -> MergeFindings: ...

def MergeMaps(maps: Sequence[MapFile], options: MergeOptions = ...) -> MergeResult: ...
def FreedAtSpawn(entity: Entity) -> bool: ...
def CountBrushForms(maps: Sequence[MapFile]) -> BrushFormCounts: ...
def UnifyBrushForms(maps: Sequence[MapFile], sizes: Optional[Callable[[str], object]] = None,
                    status: Optional[Callable[[str], object]] = None) -> list[str]: ...
