Config.MapConfig = Config.MapConfig or {}
Config.MapConfig[1006] = {
mapId = 1006,
bgName = "bg_snow",
bgHeight = 15,
tileDataList = {
    201,202,514,515,1302,1303},
itemDataList = {
    {key=211,x=11,y=2,id=102,type=1,dif=1,exData="a2"},
    {key=408,x=8,y=4,id=1301,type=13,dif=2,exData="408|409|410|411"},
    {key=507,x=7,y=5,id=1301,type=13,dif=2,exData="507|607|707"},
    {key=512,x=12,y=5,id=1301,type=13,dif=2,exData="512"},
    {key=612,x=12,y=6,id=1001,type=10,dif=3,exData=""},
    {key=712,x=12,y=7,id=1301,type=13,dif=2,exData="712"},
    {key=808,x=8,y=8,id=1301,type=13,dif=2,exData="808|809|810|811"},
    {key=903,x=3,y=9,id=1001,type=10,dif=3,exData=""},
    {key=1006,x=6,y=10,id=201,type=2,dif=1,exData=""},
    {key=1013,x=13,y=10,id=1001,type=10,dif=3,exData=""},
    {key=1311,x=11,y=13,id=201,type=2,dif=1,exData=""}
},
fossilList = {
    {key=508,x=8,y=5,id=6,rotate=0,effKeys={508,509,510,610},groupId=1},
    {key=608,x=8,y=6,id=7,rotate=0,effKeys={608,609,708,709},groupId=1},
    {key=511,x=11,y=5,id=8,rotate=0,effKeys={511,611,711},groupId=1},
    {key=1003,x=3,y=10,id=9,rotate=0,effKeys={1003,1103},groupId=2},
    {key=1313,x=13,y=13,id=9,rotate=0,effKeys={1313,1413},groupId=2}
},
bigBoomExList = {
    [612] = {511,512,513,611,613,711,712,713},
    [903] = {802,803,804,902,904,1002,1003,1004},
    [1013] = {912,913,914,1012,1014,1112,1113,1114}
}
}
