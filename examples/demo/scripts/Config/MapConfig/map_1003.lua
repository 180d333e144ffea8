Config.MapConfig = Config.MapConfig or {}
Config.MapConfig[1003] = {
mapId = 1003,
bgName = "bg_sand",
bgHeight = 10,
tileDataList = {
    108,109,110,208,305,306,307,308,405,503
    ,504,505,603,701,702,703},
itemDataList = {
    {key=313,x=13,y=3,id=201,type=2,dif=1,exData=""},
    {key=612,x=12,y=6,id=102,type=1,dif=1,exData="a3"},
    {key=707,x=7,y=7,id=1001,type=10,dif=3,exData=""},
    {key=810,x=10,y=8,id=201,type=2,dif=1,exData=""},
    {key=902,x=2,y=9,id=102,type=1,dif=1,exData="a1"},
    {key=1005,x=5,y=10,id=101,type=1,dif=1,exData=""},
    {key=1008,x=8,y=10,id=1301,type=13,dif=2,exData="1008|1009"}
},
fossilList = {
    {key=604,x=4,y=6,id=1,rotate=90,effKeys={604,704,605,606},groupId=1},
    {key=211,x=11,y=2,id=2,rotate=0,effKeys={211,212,213},groupId=1},
    {key=914,x=14,y=9,id=3,rotate=0,effKeys={914},groupId=2},
    {key=401,x=1,y=4,id=3,rotate=0,effKeys={401},groupId=2}
},
bigBoomExList = {
    [707] = {606,607,608,706,708,806,807,808}
}
}
