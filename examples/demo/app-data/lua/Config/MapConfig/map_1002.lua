Config.MapConfig = Config.MapConfig or {}
Config.MapConfig[1002] = {
mapId = 1002,
bgName = "bg_sand",
bgHeight = 14,
tileDataList = {
    401,412,413,501,909,910,1206,1207},
itemDataList = {
    {key=111,x=11,y=1,id=201,type=2,dif=1,exData=""},
    {key=307,x=7,y=3,id=102,type=1,dif=1,exData="a2"},
    {key=407,x=7,y=4,id=201,type=2,dif=1,exData=""},
    {key=504,x=4,y=5,id=201,type=2,dif=1,exData=""},
    {key=704,x=4,y=7,id=1001,type=10,dif=3,exData=""},
    {key=711,x=11,y=7,id=201,type=2,dif=1,exData=""},
    {key=903,x=3,y=9,id=201,type=2,dif=1,exData=""},
    {key=1112,x=12,y=11,id=101,type=1,dif=1,exData=""}
},
fossilList = {
    {key=804,x=4,y=8,id=3,rotate=0,effKeys={804},groupId=1},
    {key=703,x=3,y=7,id=9,rotate=0,effKeys={703,803},groupId=2},
    {key=214,x=14,y=2,id=3,rotate=0,effKeys={214},groupId=1},
    {key=1008,x=8,y=10,id=9,rotate=0,effKeys={1008,1108},groupId=2}
},
bigBoomExList = {
    [704] = {603,604,605,703,705,803,804,805}
}
}
