Config.MapConfig = Config.MapConfig or {}
Config.MapConfig[1002] = {
mapId = 1002,
bgName = "bg_snow",
bgHeight = 8,
tileDataList = {
    112,113,114,206,207,208,306,402,403,404
    ,405,406},
itemDataList = {
    {key=214,x=14,y=2,id=101,type=1,dif=1,exData=""},
    {key=307,x=7,y=3,id=1301,type=13,dif=2,exData="307|308"},
    {key=503,x=3,y=5,id=101,type=1,dif=1,exData=""},
    {key=510,x=10,y=5,id=1001,type=10,dif=3,exData=""},
    {key=609,x=9,y=6,id=201,type=2,dif=1,exData=""},
    {key=702,x=2,y=7,id=102,type=1,dif=1,exData="a1"}
},
fossilList = {
    {key=305,x=5,y=3,id=3,rotate=0,effKeys={305},groupId=1},
    {key=511,x=11,y=5,id=1,rotate=180,effKeys={511,512,612,712},groupId=1},
    {key=211,x=11,y=2,id=2,rotate=0,effKeys={211,212,213},groupId=2}
},
bigBoomExList = {
    [510] = {410,411,509,511,610}
}
}
